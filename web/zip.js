// A zip of the pieces, stored (not compressed), and the CRC-32 each entry
// needs; used by the worker (crc32, also for the members of the zips it
// reads, unzip.js) and the page (storedZip).
'use strict';

const CRC_TABLE = (() => {
    const table = new Uint32Array(256);
    for (let n = 0; n < 256; ++n) {
        let c = n;
        for (let k = 0; k < 8; ++k) {
            c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
        }
        table[n] = c >>> 0;
    }
    return table;
})();

// The CRC-32 of the bytes (a Uint8Array), as zip and gzip have it; of the
// bytes that follow those whose CRC-32 is `previous`, where it is given.
function crc32(bytes, previous = 0) {
    let crc = ~previous;
    for (let i = 0; i < bytes.length; ++i) {
        crc = CRC_TABLE[(crc ^ bytes[i]) & 0xff] ^ (crc >>> 8);
    }
    return (crc ^ 0xffffffff) >>> 0;
}

// The date and time as MS-DOS has them in a zip entry.
function dosTime(date) {
    return {
        time: (date.getHours() << 11) | (date.getMinutes() << 5) | (date.getSeconds() >> 1),
        date: ((date.getFullYear() - 1980) << 9) | ((date.getMonth() + 1) << 5) | date.getDate(),
    };
}

// The fields that an entry's local header and its central directory header
// share, from `at` on: version needed (2.0), flags (UTF-8 names), method
// (stored), time, date, CRC-32, both sizes and the name's length.
function putEntryFields(view, at, crc, size, nameLength, stamp) {
    view.setUint16(at, 20, true);
    view.setUint16(at + 2, 0x0800, true);
    view.setUint16(at + 4, 0, true);
    view.setUint16(at + 6, stamp.time, true);
    view.setUint16(at + 8, stamp.date, true);
    view.setUint32(at + 10, crc, true);
    view.setUint32(at + 14, size, true);
    view.setUint32(at + 18, size, true);
    view.setUint16(at + 22, nameLength, true);
}

// A zip file of the entries ({name, blob, crc}, in order) as a Blob: each
// entry's local header and bytes, then the central directory and its end.
// Names are UTF-8 (flag bit 11). Without ZIP64: up to 65535 entries and
// 4 GiB in all.
function storedZip(entries, date = new Date()) {
    const stamp = dosTime(date);
    const encoder = new TextEncoder();
    const parts = [];
    const central = [];
    let offset = 0;
    for (const entry of entries) {
        const name = encoder.encode(entry.name);
        const size = entry.blob.size;
        const local = new DataView(new ArrayBuffer(30));
        local.setUint32(0, 0x04034b50, true);
        putEntryFields(local, 4, entry.crc, size, name.length, stamp);
        local.setUint16(28, 0, true);
        parts.push(local.buffer, name, entry.blob);

        const header = new DataView(new ArrayBuffer(46));
        header.setUint32(0, 0x02014b50, true);
        header.setUint16(4, 20, true); // made by: 2.0
        putEntryFields(header, 6, entry.crc, size, name.length, stamp);
        // Extra field, comment, disk, internal and external attributes: none.
        header.setUint32(42, offset, true);
        central.push(header.buffer, name);
        offset += 30 + name.length + size;
    }
    const centralSize = central.reduce((sum, part) => sum + part.byteLength, 0);
    const end = new DataView(new ArrayBuffer(22));
    end.setUint32(0, 0x06054b50, true);
    end.setUint16(8, entries.length, true);
    end.setUint16(10, entries.length, true);
    end.setUint32(12, centralSize, true);
    end.setUint32(16, offset, true);
    return new Blob([...parts, ...central, end.buffer], {type: 'application/zip'});
}
