// Zip archives: the game kept as an emulator loads it (a .zip, or the
// same under another name, .dosz), read from its end and its directory of
// members, the game's member inflated, and the archive made again with
// that member's new bytes and every other member as it was. Only the
// directory, the archive's end and the game's member are read: the
// archive made again is a Blob of slices of the picked file and the new
// parts, so that an archive of hundreds of MiB is never held in memory.
import { CopyInMemory, LARGEST_READ, reading, sameName, Version } from './files.mjs';

const Signature = Object.freeze({
  Local: 0x04034b50,
  Central: 0x02014b50,
  End: 0x06054b50,
  End64: 0x06064b50,
  Locator64: 0x07064b50,
  Split: 0x08074b50,       // the first bytes of a split archive's first part
  SplitOnce: 0x30304b50,   // ... of one that was to be split and was not
});
// The sizes of the fixed parts of the records.
const LocalSize = 30;
const CentralSize = 46;
const EndSize = 22;
const Locator64Size = 20;
const LongestComment = 0xFFFF;
// The methods of a member's compression that the page reads and writes.
const Method = Object.freeze({ Stored: 0, Deflated: 8 });
// The bits of a member's flags that matter here.
const Flag = Object.freeze({ Encrypted: 1, Descriptor: 8 });
// The extra fields the page reads or sets: Zip64's sizes and offset, and
// the member's time in Unix and in Windows terms.
const Extra = Object.freeze({ Zip64: 0x0001, Ntfs: 0x000a, UnixTime: 0x5455 });
const Mask32 = 0xFFFFFFFF;
const Mask16 = 0xFFFF;

// An archive the page will not work on, and why, in words that follow
// "The page cannot use the zip NAME: ".
export class Refused extends Error {}

const u16 = (b, at) => b[at] | (b[at + 1] << 8);
const u32 = (b, at) => (b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (b[at + 3] << 24)) >>> 0;
const u64 = (b, at) => u32(b, at) + u32(b, at + 4) * 2 ** 32;
const set16 = (b, at, v) => { b[at] = v & 0xFF; b[at + 1] = (v >>> 8) & 0xFF; };
const set32 = (b, at, v) => { set16(b, at, v & Mask16); set16(b, at + 2, (v >>> 16) & Mask16); };
const set64 = (b, at, v) => { set32(b, at, v % 2 ** 32); set32(b, at + 4, Math.floor(v / 2 ** 32)); };

async function bytesAt(file, from, to) {
  const bytes = new Uint8Array(await file.slice(from, to).arrayBuffer());
  reading.bytes += bytes.length;
  if (bytes.length !== to - from) throw new Refused('it is not a whole zip: it ends before its parts do');
  return bytes;
}

// CRC-32, as zip files check their members.
const CRC_TABLE = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();
export function crc32(bytes) {
  let c = Mask32;
  for (let i = 0; i < bytes.length; i++) c = CRC_TABLE[(c ^ bytes[i]) & 0xFF] ^ (c >>> 8);
  return (c ^ Mask32) >>> 0;
}

// Raw deflate both ways, by the browser's own streams.
async function through(stream, bytes) {
  const writer = stream.writable.getWriter();
  writer.write(bytes).catch(() => {});
  writer.close().catch(() => {});
  return new Uint8Array(await new Response(stream.readable).arrayBuffer());
}
const inflate = (bytes) => through(new DecompressionStream('deflate-raw'), bytes);
const deflate = (bytes) => through(new CompressionStream('deflate-raw'), bytes);

// Whether a file's first bytes are a zip's: a member's local header, the
// end of an empty archive, or the mark of a split archive.
export async function looksLikeZip(file) {
  if (file.size < 4) return false;
  const first = u32(await bytesAt(file, 0, 4), 0);
  return [Signature.Local, Signature.End, Signature.Split, Signature.SplitOnce].includes(first);
}

// The extra fields of a header: [id, from, to) each, the data's place.
function extraFields(bytes, from, to) {
  const fields = [];
  for (let at = from; at + 4 <= to;) {
    const id = u16(bytes, at);
    const size = u16(bytes, at + 2);
    if (at + 4 + size > to) break;
    fields.push({ id, from: at + 4, to: at + 4 + size });
    at += 4 + size;
  }
  return fields;
}

// A member, as its entry in the directory gives it: its name, how it is
// kept, its sizes and check, where its local header is, and the entry's
// own bytes (copied when the archive is made again).
class Member {
  constructor(entry) {
    this.entry = entry;  // the directory's bytes of this member, a copy
    const b = entry;
    this.flags = u16(b, 8);
    this.method = u16(b, 10);
    this.crc = u32(b, 16);
    this.compressedSize = u32(b, 20);
    this.size = u32(b, 24);
    const nameLength = u16(b, 28);
    const extraLength = u16(b, 30);
    this.offset = u32(b, 42);
    const name = b.subarray(CentralSize, CentralSize + nameLength);
    this.name = this.flags & 0x800 ? new TextDecoder().decode(name) : String.fromCharCode(...name);
    this.extras = extraFields(b, CentralSize + nameLength, CentralSize + nameLength + extraLength);
    // Zip64 gives the fields its 32 bits cannot hold, in this order.
    const zip64 = this.extras.find((e) => e.id === Extra.Zip64);
    this.zip64 = {};
    let at = zip64 ? zip64.from : 0;
    for (const field of ['size', 'compressedSize', 'offset']) {
      if (this[field] !== Mask32) continue;
      if (!zip64 || at + 8 > zip64.to) throw new Refused('its directory of members is damaged');
      this.zip64[field] = at;
      this[field] = u64(b, at);
      at += 8;
    }
  }
  get folder() { return this.name.endsWith('/') || this.name.endsWith('\\'); }
  // The name without the folders it is in.
  get base() { return this.name.slice(Math.max(this.name.lastIndexOf('/'), this.name.lastIndexOf('\\')) + 1); }
  // Why the page cannot read this member, or null.
  get unreadable() {
    if (this.flags & Flag.Encrypted) return 'its ' + this.name + ' is encrypted';
    if (this.method !== Method.Stored && this.method !== Method.Deflated) {
      return 'its ' + this.name + ' is compressed in a way the page does not read (method ' + this.method + ')';
    }
    return null;
  }
}

// The archive: its members in the directory's order, and where its parts
// lie. Refused when it is not one whole zip of under 2 GiB.
export async function readArchive(file) {
  if (file.size > LARGEST_READ) throw new Refused('it is 2 GiB or more, and no game\'s zip is: the page does not read it');
  const first = file.size >= 4 ? u32(await bytesAt(file, 0, 4), 0) : 0;
  if (first === Signature.Split || first === Signature.SplitOnce) {
    throw new Refused('it is a split archive: join its parts into one zip first');
  }
  const tailFrom = Math.max(0, file.size - (EndSize + LongestComment + Locator64Size));
  const tail = await bytesAt(file, tailFrom, file.size);
  let end = -1;
  for (let at = tail.length - EndSize; at >= 0; at--) {
    if (u32(tail, at) === Signature.End && at + EndSize + u16(tail, at + 20) === tail.length) {
      end = at;
      break;
    }
  }
  if (end < 0) throw new Refused('it is not a whole zip: its end, which lists its members, is missing (cut short?)');
  const endAt = tailFrom + end;
  let disk = u16(tail, end + 4);
  let directoryDisk = u16(tail, end + 6);
  let onThisDisk = u16(tail, end + 8);
  let count = u16(tail, end + 10);
  let directorySize = u32(tail, end + 12);
  let directoryAt = u32(tail, end + 16);
  // Zip64's end, where the 16 or 32 bits of the end are full.
  let end64At = -1;
  const wide = [onThisDisk, count].includes(Mask16) || [directorySize, directoryAt].includes(Mask32);
  if (end >= Locator64Size && u32(tail, end - Locator64Size) === Signature.Locator64) {
    const locator = end - Locator64Size;
    end64At = u64(tail, locator + 8);
    if (u32(tail, locator + 16) !== 1) throw new Refused('it is a split archive: join its parts into one zip first');
    const end64 = end64At + 56 <= endAt ? await bytesAt(file, end64At, end64At + 56) : null;
    if (!end64 || u32(end64, 0) !== Signature.End64) {
      throw new Refused('it is not a whole zip: its Zip64 end is not where it says');
    }
    disk = u32(end64, 16);
    directoryDisk = u32(end64, 20);
    onThisDisk = u64(end64, 24);
    count = u64(end64, 32);
    directorySize = u64(end64, 40);
    directoryAt = u64(end64, 48);
  } else if (wide) {
    throw new Refused('it is not a whole zip: its Zip64 end is missing');
  }
  if (disk !== 0 || directoryDisk !== 0 || onThisDisk !== count) {
    throw new Refused('it is a split archive: join its parts into one zip first');
  }
  const directoryEnd = directoryAt + directorySize;
  if (directoryEnd > (end64At >= 0 ? end64At : endAt)) {
    throw new Refused('it is not a whole zip: its directory of members lies past its end');
  }
  const directory = await bytesAt(file, directoryAt, directoryEnd);
  const members = [];
  for (let at = 0, i = 0; i < count; i++) {
    if (at + CentralSize > directory.length || u32(directory, at) !== Signature.Central) {
      throw new Refused('it is not a whole zip: its directory of members is damaged');
    }
    const length = CentralSize + u16(directory, at + 28) + u16(directory, at + 30) + u16(directory, at + 32);
    if (at + length > directory.length) throw new Refused('it is not a whole zip: its directory of members is damaged');
    const member = new Member(directory.slice(at, at + length));
    if (member.offset + LocalSize > directoryAt) {
      throw new Refused('it is not a whole zip: its ' + member.name + ' lies past its members');
    }
    members.push(member);
    at += length;
  }
  return { file, members, directoryAt, directorySize, end64At, endAt };
}

// The members named as the file name, in any case, in any folder.
export const membersNamed = (archive, name) =>
  archive.members.filter((m) => !m.folder && m.base.toUpperCase() === name.toUpperCase());

// Where a member's local header lies, and its data: [from, to).
async function localPlaces(archive, member) {
  const header = await bytesAt(archive.file, member.offset, member.offset + LocalSize);
  if (u32(header, 0) !== Signature.Local) throw new Refused('it is not a whole zip: its ' + member.name + ' is not where its directory says');
  const dataAt = member.offset + LocalSize + u16(header, 26) + u16(header, 28);
  if (dataAt + member.compressedSize > archive.directoryAt) {
    throw new Refused('it is not a whole zip: its ' + member.name + ' lies past its members');
  }
  return { headerAt: member.offset, dataAt, dataEnd: dataAt + member.compressedSize };
}

// A member's bytes, inflated where deflated and checked against its CRC.
export async function memberBytes(archive, member) {
  const why = member.unreadable;
  if (why) throw new Refused(why);
  const { dataAt, dataEnd } = await localPlaces(archive, member);
  const data = await bytesAt(archive.file, dataAt, dataEnd);
  let bytes = data;
  if (member.method === Method.Deflated) {
    try {
      bytes = await inflate(data);
    } catch (error) {
      throw new Refused('its ' + member.name + ' is damaged: it does not inflate');
    }
  }
  if (bytes.length !== member.size || crc32(bytes) !== member.crc) {
    throw new Refused('its ' + member.name + ' is damaged: its bytes do not match its check');
  }
  return bytes;
}

// The DOS date and time of a moment, in local time, as a file written in
// a folder then gets.
function dosTime(when) {
  const date = ((when.getFullYear() - 1980) << 9) | ((when.getMonth() + 1) << 5) | when.getDate();
  const time = (when.getHours() << 11) | (when.getMinutes() << 5) | Math.floor(when.getSeconds() / 2);
  return { date, time };
}

// A header's member time set to when: its DOS date and time at the given
// places, and the times of its extra fields (Unix seconds, Windows'
// 100-nanosecond counts) where they hold one.
function setTime(header, timeAt, extras, when) {
  const { date, time } = dosTime(when);
  set16(header, timeAt, time);
  set16(header, timeAt + 2, date);
  for (const extra of extras) {
    if (extra.id === Extra.UnixTime && extra.to - extra.from >= 5 && header[extra.from] & 1) {
      set32(header, extra.from + 1, Math.floor(when.getTime() / 1000));
    } else if (extra.id === Extra.Ntfs) {
      for (let at = extra.from + 4; at + 4 <= extra.to;) {
        const tag = u16(header, at);
        const size = u16(header, at + 2);
        if (tag === 1 && size >= 8 && at + 12 <= extra.to) {
          set64(header, at + 4, when.getTime() * 10000 + 116444736000000000);
        }
        at += 4 + size;
      }
    }
  }
}

// The archive made again with the member's new bytes, in the member's own
// way of keeping them (stored or deflated), its time when: a Blob of
// slices of the picked file and the new parts.
export async function archiveWith(archive, member, bytes, when) {
  const file = archive.file;
  const { headerAt, dataAt } = await localPlaces(archive, member);
  const data = member.method === Method.Deflated ? await deflate(bytes) : bytes;
  const crc = crc32(bytes);
  // The member's record ends where the next member's begins (a data
  // descriptor after it, which the new header makes needless, is dropped).
  const next = archive.members.map((m) => m.offset).filter((at) => at > headerAt);
  const recordEnd = Math.min(archive.directoryAt, ...next);
  const delta = (dataAt - headerAt) + data.length - (recordEnd - headerAt);

  const local = await bytesAt(file, headerAt, dataAt);
  const localExtras = extraFields(local, LocalSize + u16(local, 26), local.length);
  set16(local, 6, u16(local, 6) & ~Flag.Descriptor);
  set32(local, 14, crc);
  const zip64Local = localExtras.find((e) => e.id === Extra.Zip64);
  if (zip64Local && u32(local, 18) === Mask32) {
    set64(local, zip64Local.from, bytes.length);
    if (zip64Local.to - zip64Local.from >= 16) set64(local, zip64Local.from + 8, data.length);
  } else {
    set32(local, 18, data.length);
    set32(local, 22, bytes.length);
  }
  setTime(local, 10, localExtras, when);

  const entries = archive.members.map((m) => {
    const entry = m.entry.slice();
    const put = (field, offset32, value) => {
      if (m.zip64[field] !== undefined) {
        set64(entry, m.zip64[field], value);
      } else {
        set32(entry, offset32, value);
      }
    };
    if (m === member) {
      set16(entry, 8, u16(entry, 8) & ~Flag.Descriptor);
      set32(entry, 16, crc);
      put('compressedSize', 20, data.length);
      put('size', 24, bytes.length);
      setTime(entry, 12, m.extras, when);
    } else if (m.offset > headerAt) {
      put('offset', 42, m.offset + delta);
    }
    return entry;
  });

  // The end: the Zip64 end and its locator, where the archive has them,
  // and the end itself, with the directory where it now begins.
  const directoryEnd = archive.directoryAt + archive.directorySize;
  const ending = await bytesAt(file, directoryEnd, file.size);
  const endAt = archive.endAt - directoryEnd;
  if (archive.end64At >= 0) {
    const end64 = archive.end64At - directoryEnd;
    set64(ending, end64 + 48, archive.directoryAt + delta);
    set64(ending, endAt - Locator64Size + 8, archive.end64At + delta);
  }
  if (u32(ending, endAt + 16) !== Mask32) set32(ending, endAt + 16, archive.directoryAt + delta);

  return new Blob([file.slice(0, headerAt), local, data, file.slice(recordEnd, archive.directoryAt), ...entries,
    ending], { type: 'application/zip' });
}

// The game's zip, picked or dropped, as a run works on it: a copy in
// memory of the member chosen as the game's file, read afresh for each
// run, and after a run that wrote it, the archive made again with it for
// download under the zip's own name. The zip on the disk is never written.
export class ZipSource extends CopyInMemory {
  constructor(file, archive) {
    super(file);
    this.archive = archive;
    this.chosen = null;   // the member the run works on
  }
  describe() { return 'the zip ' + this.file.name + ' (' + this.file.size.toLocaleString('en') + ' bytes)'; }
  saveAs() { return this.file.name; }
  // Where the player puts the zip saved.
  placeOf(name) { return 'in the place of the ' + name + ' that the emulator loads'; }
  // The members that could be the game's file, for the name it has.
  candidates(name) { return membersNamed(this.archive, name); }
  async find(name) {
    return this.chosen && sameName(this.chosen.base, name) ? this : null;
  }
  async names() { return this.archive.members.filter((m) => !m.folder).map((m) => m.base); }
  async open() {
    if (this.version === null) this.version = new Version(this.chosen.size, await memberBytes(this.archive, this.chosen), 0);
    return this.version;
  }
  // The download of what a run wrote: the archive made again, the
  // member's time the run's end.
  async download(bytes) {
    return new Blob([await archiveWith(this.archive, this.chosen, bytes, new Date())]);
  }
}
