// A game file of KELDRA's for the tests in Node: four signatures a
// thousand bytes apart from 5,000 on, and the game's bytes at the nine
// sites, written out from its patch table; the rest zeros, which hold no
// signature.
export const Anchor = 5000;
export const KeldraDistances = [144, 149, 151, 152, 153, 309, 325, 376, 392];
export const KeldraRestore = [127, 127, 0x3C, 8, 0x73, 127, 127, 0xC8, 127];
// The bytes a run with 5 writes, the guarded site over 0xC8 given 255.
export const KeldraValue5 = [132, 132, 0x2C, 5, 0x79, 132, 132, 255, 132];

export function keldraGame(size = 20000) {
  const bytes = new Uint8Array(size);
  for (let i = 0; i < 4; i++) bytes.set([0xBA, 0x01, 0x02], Anchor + 1000 * i);
  KeldraDistances.forEach((d, row) => { bytes[Anchor + d] = KeldraRestore[row]; });
  return bytes;
}

export const sitesOf = (bytes) => KeldraDistances.map((d) => bytes[Anchor + d]);

// The game file with its sites set to these bytes.
export function withSites(bytes, sites) {
  const copy = bytes.slice();
  KeldraDistances.forEach((d, row) => { copy[Anchor + d] = sites[row]; });
  return copy;
}
