// What the page's modules need in Node: the build's facts, which the page
// holds in its block of JSON (PAGE_FACTS_FILE, written by the page's
// build), and the modules themselves.
import fs from 'fs';
import path from 'path';
import { fileURLToPath } from 'url';

globalThis.PAGE_FACTS = fs.readFileSync(process.env.PAGE_FACTS_FILE, 'utf8');
const scripts = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../../platform/web');

// The page's module of that name (files, keys, run, ...).
export const load = (name) => import(path.join(scripts, name + '.mjs'));
