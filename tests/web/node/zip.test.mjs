// The page's zip reading and writing in Node, on archives made by Info-ZIP's
// zip: the members read from the directory, the game's member inflated,
// the archive made again with it patched (every other member's bytes as
// they were), and what is refused.
import test from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'child_process';
import { randomBytes } from 'crypto';
import fs from 'fs';
import os from 'os';
import path from 'path';
import { load } from './setup.mjs';
import { KeldraValue5, keldraGame, sitesOf, withSites } from './games.mjs';

const { readArchive, membersNamed, memberBytes, archiveWith, looksLikeZip, crc32, Refused } = await load('zip');

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'zip-test-'));
test.after(() => fs.rmSync(scratch, { recursive: true, force: true }));

// A folder of the game's: REDBARON/RB.EXE, a text, an empty folder, and
// a file that does not compress.
const game = keldraGame();
const filler = Uint8Array.from({ length: 3000 }, (_, i) => (i * 7919 + 13) % 251);
function gameFolder(name) {
  const folder = path.join(scratch, name);
  fs.mkdirSync(path.join(folder, 'REDBARON', 'SAVES'), { recursive: true });
  fs.writeFileSync(path.join(folder, 'REDBARON', 'RB.EXE'), game);
  fs.writeFileSync(path.join(folder, 'REDBARON', 'README.TXT'), 'Red Baron\r\n'.repeat(40));
  fs.writeFileSync(path.join(folder, 'REDBARON', 'PILOTS.DAT'), filler);
  return folder;
}

// An archive Info-ZIP's zip makes of the folder, with these options.
let made = 0;
function zipOf(options, { comment = null, members = ['REDBARON'] } = {}) {
  const folder = gameFolder('folder' + ++made);
  const archive = path.join(scratch, 'game' + made + '.zip');
  execFileSync('zip', ['-q', '-r', '-X', ...options, archive, ...members], { cwd: folder });
  if (comment !== null) execFileSync('zip', ['-q', '-z', archive], { input: comment });
  return archive;
}
const fileAt = (at, name = path.basename(at)) => new File([fs.readFileSync(at)], name);
const bytesOf = async (blob) => new Uint8Array(await blob.arrayBuffer());

// The raw record of each member (local header and data) and its place in
// the directory, by Node's own reading of the archive's structure through
// unzip's listing: names in order, as zipinfo gives them.
const listing = (at) => execFileSync('zipinfo', ['-1', at], { encoding: 'utf8' }).trim().split('\n');

test('CRC-32 is the one zip files use', () => {
  assert.equal(crc32(new TextEncoder().encode('123456789')), 0xCBF43926);
  assert.equal(crc32(new Uint8Array()), 0);
});

test('the members in the directory\'s order, the game\'s found in any folder and any case', async () => {
  const at = zipOf(['-9']);
  const file = fileAt(at, 'Red Baron.zip');
  assert.equal(await looksLikeZip(file), true);
  assert.equal(await looksLikeZip(new File([game], 'RB.EXE')), false);
  const archive = await readArchive(file);
  assert.deepEqual(archive.members.map((m) => m.name), listing(at));
  const [member] = membersNamed(archive, 'rb.exe');
  assert.equal(member.name, 'REDBARON/RB.EXE');
  assert.equal(member.size, game.length);
  assert.deepEqual(await memberBytes(archive, member), game);
  assert.deepEqual(membersNamed(archive, 'SAVES'), [], 'a folder is no file');
});

test('the archive made again holds the new bytes, every other member exactly as it was', async () => {
  const cases = [
    { name: 'deflated, with a comment', options: ['-9'], comment: 'The game, as I keep it.\n' },
    { name: 'stored', options: ['-0'] },
    { name: 'with Zip64 fields', options: ['-fz'] },
  ];
  const when = new Date(2026, 4, 17, 9, 30, 42);
  for (const c of cases) {
    const at = zipOf(c.options, { comment: c.comment ?? null });
    const before = fs.readFileSync(at);
    const archive = await readArchive(fileAt(at));
    const [member] = membersNamed(archive, 'RB.EXE');
    const patched = withSites(game, KeldraValue5);
    const out = path.join(scratch, 'patched-' + path.basename(at));
    fs.writeFileSync(out, await bytesOf(await archiveWith(archive, member, patched, when)));
    // Info-ZIP's and Python's own checks pass on it.
    execFileSync('unzip', ['-tq', out]);
    execFileSync('python3', ['-c', 'import sys, zipfile; z = zipfile.ZipFile(sys.argv[1]); sys.exit(z.testzip() is not None)', out]);
    assert.deepEqual(listing(out), listing(at), c.name);
    const again = await readArchive(fileAt(out));
    const [game2] = membersNamed(again, 'RB.EXE');
    assert.deepEqual(sitesOf(await memberBytes(again, game2)), KeldraValue5, c.name);
    assert.equal(game2.method, member.method, c.name);
    // Every other member: its record's bytes, and its directory entry but
    // for where it starts, as they were.
    for (const [i, m] of archive.members.entries()) {
      if (m === member) continue;
      const n = again.members[i];
      const record = (bytes, x, next) => bytes.subarray(x.offset, next);
      const nextOf = (a, x) => Math.min(a.directoryAt, ...a.members.map((o) => o.offset).filter((o) => o > x.offset));
      assert.deepEqual(record(fs.readFileSync(out), n, nextOf(again, n)), record(before, m, nextOf(archive, m)), m.name);
      const entry = (x) => { const e = x.entry.slice(); e.fill(0, 42, 46); return e; };
      if (m.zip64.offset === undefined) assert.deepEqual(entry(n), entry(m), m.name);
    }
    // The archive's comment, and the member's time: the run's.
    const text = execFileSync('unzip', ['-z', out], { encoding: 'latin1' });
    if (c.comment) assert.ok(text.includes(c.comment.trim()), c.name);
    const info = execFileSync('zipinfo', ['-T', out, 'REDBARON/RB.EXE'], { encoding: 'utf8', env: { ...process.env, TZ: 'UTC' } });
    assert.ok(info.includes('20260517.0930'), info);
  }
});

test('what the page refuses: not a whole zip, a split one, 2 GiB, an encrypted or unknown member', async () => {
  const whole = fs.readFileSync(zipOf(['-9']));
  const refusedWith = async (bytes, words, size) => {
    const file = size ? { name: 'big.zip', size, slice: () => { throw new Error('read'); } } : new File([bytes], 'x.zip');
    await assert.rejects(readArchive(file), (error) => error instanceof Refused && error.message.includes(words),
      words);
  };
  await refusedWith(whole.subarray(0, whole.length - 30), 'not a whole zip');
  await refusedWith(whole.subarray(0, whole.length >> 1), 'not a whole zip');
  // The directory said to begin elsewhere.
  const moved = Uint8Array.from(whole);
  const end = moved.length - 22;
  moved[end + 16] ^= 0x10;
  await refusedWith(moved, 'not a whole zip');
  await refusedWith(null, '2 GiB or more', 2 ** 31);

  const big = path.join(scratch, 'split');
  fs.mkdirSync(big);
  fs.writeFileSync(path.join(big, 'NOISE.DAT'), randomBytes(200000));
  fs.writeFileSync(path.join(big, 'RB.EXE'), game);
  execFileSync('zip', ['-q', '-s', '64k', path.join(big, 'parts.zip'), 'NOISE.DAT', 'RB.EXE'], { cwd: big });
  await refusedWith(fs.readFileSync(path.join(big, 'parts.zip')), 'split archive');
  await refusedWith(fs.readFileSync(path.join(big, 'parts.z01')), 'split archive');

  for (const [options, words] of [[['-P', 'secret'], 'encrypted'], [['-Z', 'bzip2'], 'method 12']]) {
    const archive = await readArchive(fileAt(zipOf(options)));
    const [member] = membersNamed(archive, 'RB.EXE');
    assert.ok(member.unreadable.includes(words), member.unreadable);
    await assert.rejects(memberBytes(archive, member), (error) => error instanceof Refused);
  }
});

test('a member whose bytes do not match its check is refused as damaged', async () => {
  const at = zipOf(['-0']);
  const bytes = Uint8Array.from(fs.readFileSync(at));
  const archive = await readArchive(new File([bytes], 'x.zip'));
  const [member] = membersNamed(archive, 'RB.EXE');
  const local = member.offset + 30 + member.name.length;
  bytes[local + 100] ^= 1;
  const damaged = await readArchive(new File([bytes], 'x.zip'));
  await assert.rejects(memberBytes(damaged, membersNamed(damaged, 'RB.EXE')[0]),
    (error) => error instanceof Refused && error.message.includes('damaged'));
});
