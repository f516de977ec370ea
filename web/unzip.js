// The chosen files made ready for the engine (dortel_run in WebEntry.cpp):
// GPX files as they are, and the GPX members of zips unpacked. The module
// has no zlib, so a zip is read here: its central directory as the
// program's zip reader reads it (runtime/Zip.cpp, with its rules and its
// error texts from the module's catalogue), and each GPX member inflated
// with the browser's own DecompressionStream ("deflate-raw"), or taken as it
// is stored, into a Blob, its CRC-32 and size checked against the directory.
// Used by the worker and by tests/web/split.js under node; needs crc32 of
// zip.js.
'use strict';

// How much of a file one read takes from it.
const UNZIP_BLOCK = 4 * 1024 * 1024;

// The records of the format (PKWARE's APPNOTE 4.3).
const LOCAL_HEADER = 0x04034b50;
const CENTRAL_HEADER = 0x02014b50;
const END_RECORD = 0x06054b50;
const ZIP64_END = 0x06064b50;
const ZIP64_LOCATOR = 0x07064b50;
const LOCAL_HEADER_SIZE = 30;
const CENTRAL_HEADER_SIZE = 46;
const END_SIZE = 22;
const ZIP64_END_SIZE = 56;
const ZIP64_LOCATOR_SIZE = 20;
const MAX_COMMENT = 0xffff;
const UTF8_NAME = 0x0800;

// CP437's upper half, the code page of names without the UTF-8 flag.
const CP437 = 'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐' +
    '└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';

// The names of the methods that others write, for the error that refuses them.
const METHODS = {9: 'Deflate64', 12: 'bzip2', 14: 'LZMA', 93: 'Zstandard', 95: 'XZ', 98: 'PPMd'};

// A text of the module's catalogue filled with values: `say(czech, ...values)`.
function catalogueSay(module) {
    const encoder = new TextEncoder();
    return (czech, ...values) => {
        const bytes = encoder.encode(values.map((value) => value + '\0').join(''));
        return module.ccall('dortel_format', 'string', ['string', 'array', 'number'],
            [czech, bytes, bytes.length]);
    };
}

function nameOf(bytes, flags) {
    if (flags & UTF8_NAME) {
        return new TextDecoder().decode(bytes);
    }
    let name = '';
    for (const byte of bytes) {
        name += byte < 0x80 ? String.fromCharCode(byte) : CP437[byte - 0x80];
    }
    return name;
}

// A zip being read: its blob, its name for errors, and the errors' texts.
class ZipReader {
    constructor(blob, name, say) {
        this.blob = blob;
        this.name = name;
        this.say = say;
    }

    incomplete(reason) {
        return new Error(this.say('Zip %s je neúplný: %s', this.name, reason));
    }

    damaged(reason) {
        return new Error(this.say('Zip %s je poškozený: %s', this.name, reason));
    }

    damagedMember(member, reason) {
        return this.say('Soubor %s v zipu %s je poškozený: %s', member.name, this.name, reason);
    }

    // Raises unless n bytes from offset lie in the zip.
    requireWithin(offset, n) {
        if (offset > this.blob.size || n > this.blob.size - offset) {
            throw this.incomplete(this.say('soubor končí dříve, než udává jeho adresář'));
        }
    }

    // The bytes of a part of the zip (a Blob) as a DataView; a file the
    // browser can no longer read raises as the program's failed read does.
    async read(part) {
        try {
            return new DataView(await part.arrayBuffer());
        } catch (error) {
            throw new Error(this.readError(error));
        }
    }

    readError(error) {
        return this.say('%s „%s“: %s', this.say('Chyba při čtení souboru'), this.name,
            error.message);
    }

    async readAt(offset, n) {
        this.requireWithin(offset, n);
        return this.read(this.blob.slice(offset, offset + n));
    }

    // The members in the order of the central directory: {name, packedSize,
    // size, crc32, method, flags, localHeaderOffset}.
    async directory() {
        const dir = await this.readEnd();
        const bytes = await this.readAt(dir.offset, dir.size);
        const members = [];
        let at = 0;
        for (let number = 1; number <= dir.entries; ++number) {
            at = this.readEntry(bytes, at, number, dir.entries, members);
        }
        return members;
    }

    // The place and size of the central directory, from the records at the end.
    async readEnd() {
        const size = this.blob.size;
        const tailOffset = size - Math.min(size, END_SIZE + MAX_COMMENT);
        const tail = await this.readAt(tailOffset, size - tailOffset);
        const at = findEnd(tail);
        if (at < 0) {
            const start = await this.read(this.blob.slice(0, 4));
            if (start.byteLength === 4 && start.getUint32(0, true) === LOCAL_HEADER) {
                throw this.incomplete(this.say('nenalezen konec jeho adresáře'));
            }
            throw new Error(this.say('Soubor %s není zip (nenalezen konec jeho adresáře)', this.name));
        }
        let dir = {
            entries: tail.getUint16(at + 10, true),
            size: tail.getUint32(at + 12, true),
            offset: tail.getUint32(at + 16, true),
        };
        let endOffset = tailOffset + at;
        if (endOffset >= ZIP64_LOCATOR_SIZE) {
            const locator = await this.readAt(endOffset - ZIP64_LOCATOR_SIZE, ZIP64_LOCATOR_SIZE);
            if (locator.getUint32(0, true) === ZIP64_LOCATOR) {
                const recordOffset = Number(locator.getBigUint64(8, true));
                const record = await this.readAt(recordOffset, ZIP64_END_SIZE);
                if (record.getUint32(0, true) !== ZIP64_END) {
                    throw this.damaged(this.say('chybí záznam ZIP64 konce jeho adresáře'));
                }
                dir = {
                    entries: Number(record.getBigUint64(32, true)),
                    size: Number(record.getBigUint64(40, true)),
                    offset: Number(record.getBigUint64(48, true)),
                };
                endOffset = recordOffset;
            }
        }
        // The directory lies before the records that end it.
        if (dir.offset > endOffset || dir.size > endOffset - dir.offset) {
            throw this.incomplete(this.say('soubor končí dříve, než udává jeho adresář'));
        }
        return dir;
    }

    // The central directory entry at `at` of dir, added to members; returns
    // where the next one begins.
    readEntry(dir, at, number, entries, members) {
        const truncated = () => this.incomplete(this.say('jeho adresář je zkrácený (záznamů %s z %s)',
            String(number - 1), String(entries)));
        if (dir.byteLength - at < CENTRAL_HEADER_SIZE) {
            throw truncated();
        }
        const entryDamaged = () =>
            this.damaged(this.say('záznam č. %s jeho adresáře je poškozený', String(number)));
        if (dir.getUint32(at, true) !== CENTRAL_HEADER) {
            throw entryDamaged();
        }
        const nameSize = dir.getUint16(at + 28, true);
        const extraSize = dir.getUint16(at + 30, true);
        const commentSize = dir.getUint16(at + 32, true);
        if (dir.byteLength - at - CENTRAL_HEADER_SIZE < nameSize + extraSize + commentSize) {
            throw truncated();
        }
        const flags = dir.getUint16(at + 8, true);
        const bytes = (from, n) => new Uint8Array(dir.buffer, dir.byteOffset + from, n);
        const member = {
            name: nameOf(bytes(at + CENTRAL_HEADER_SIZE, nameSize), flags),
            flags,
            method: dir.getUint16(at + 10, true),
            crc32: dir.getUint32(at + 16, true),
            packedSize: dir.getUint32(at + 20, true),
            size: dir.getUint32(at + 24, true),
            localHeaderOffset: dir.getUint32(at + 42, true),
        };
        const extraAt = at + CENTRAL_HEADER_SIZE + nameSize;
        if (!applyZip64Extra(new DataView(dir.buffer, dir.byteOffset + extraAt, extraSize), member)) {
            throw entryDamaged();
        }
        members.push(member);
        return extraAt + extraSize + commentSize;
    }

    // A member unpacked into a Blob: {blob, refusal, late}. refusal: why the
    // program's reader would refuse to open it (encrypted, another method,
    // no local header); late: what it would find wrong once it has read it
    // (deflate data, size, CRC-32). Either is a text naming the zip and the
    // member.
    async unpack(member) {
        const refused = (refusal) => ({blob: new Blob([]), refusal, late: ''});
        const encrypted = () => this.say('Soubor %s v zipu %s je zašifrovaný', member.name, this.name);
        if (member.flags & 1) {
            return refused(encrypted());
        }
        if (member.method !== 0 && member.method !== 8) {
            const method = String(member.method) +
                (member.method in METHODS ? ', ' + METHODS[member.method] : '');
            return refused(this.say('Soubor %s v zipu %s používá nepodporovanou kompresi (metoda %s)',
                member.name, this.name, method));
        }
        let packed;
        try {
            const header = await this.readAt(member.localHeaderOffset, LOCAL_HEADER_SIZE);
            if (header.getUint32(0, true) !== LOCAL_HEADER) {
                return refused(this.damagedMember(member, this.say('chybí jeho místní hlavička')));
            }
            if (header.getUint16(6, true) & 1) {
                return refused(encrypted());
            }
            // The local name and extra field may differ in length from the
            // central ones.
            const dataOffset = member.localHeaderOffset + LOCAL_HEADER_SIZE +
                header.getUint16(26, true) + header.getUint16(28, true);
            this.requireWithin(dataOffset, member.packedSize);
            packed = this.blob.slice(dataOffset, dataOffset + member.packedSize);
        } catch (error) {
            return refused(error.message);
        }
        const unpacked = {size: 0, crc: 0};
        let blob;
        let late = '';
        try {
            blob = member.method === 0 ? await this.stored(packed, unpacked)
                : await this.inflated(packed, unpacked, member);
        } catch (error) {
            return {blob: error.blob || new Blob([]), refusal: '', late: error.message};
        }
        if (unpacked.size !== member.size) {
            late = this.damagedMember(member, this.say('velikost nesouhlasí (%s b. místo %s b.)',
                String(unpacked.size), String(member.size)));
        } else if (unpacked.crc !== member.crc32) {
            late = this.damagedMember(member, this.say('CRC-32 nesouhlasí'));
        }
        return {blob, refusal: '', late};
    }

    // A stored member is its packed bytes; read once for its CRC-32.
    async stored(packed, unpacked) {
        for (let at = 0; at < packed.size; at += UNZIP_BLOCK) {
            const bytes = await this.read(packed.slice(at, at + UNZIP_BLOCK));
            unpacked.crc = crc32(new Uint8Array(bytes.buffer), unpacked.crc);
        }
        unpacked.size = packed.size;
        return packed;
    }

    // A deflated member inflated as its packed bytes are read, gathered in
    // Blobs of a few MiB (which the browser may keep out of the worker's
    // memory). A deflate stream found bad raises with the bytes inflated
    // before (error.blob), which the engine reads before it meets the error,
    // as the program's reader gives them before it finds it.
    async inflated(packed, unpacked, member) {
        const inflater = new DecompressionStream('deflate-raw');
        const writer = inflater.writable.getWriter();
        const writing = (async () => {
            try {
                for (let at = 0; at < packed.size; at += UNZIP_BLOCK) {
                    const bytes = await packed.slice(at, at + UNZIP_BLOCK).arrayBuffer();
                    await writer.write(new Uint8Array(bytes));
                }
                await writer.close();
            } catch (error) {
                // A read that failed ends the inflater's output with its error.
                await writer.abort(error).catch(() => {});
                throw error;
            }
        })();
        // Its error is the reader's too.
        writing.catch(() => {});
        const reader = inflater.readable.getReader();
        const parts = [];
        let chunks = [];
        let held = 0;
        const gather = () => {
            parts.push(new Blob(chunks));
            chunks = [];
            held = 0;
        };
        try {
            for (;;) {
                const {done, value} = await reader.read();
                if (done) {
                    break;
                }
                unpacked.crc = crc32(value, unpacked.crc);
                unpacked.size += value.length;
                chunks.push(value);
                held += value.length;
                if (held >= UNZIP_BLOCK) {
                    gather();
                }
            }
            await writing;
        } catch (error) {
            gather();
            const failed = new Error(this.inflateError(member, error));
            failed.blob = new Blob(parts);
            throw failed;
        }
        gather();
        return new Blob(parts);
    }

    // The program's text for a deflate stream that its inflater finds cut
    // short or bad; the browser's own reason in the latter.
    inflateError(member, error) {
        if (error.name === 'NotReadableError' || error.name === 'NotFoundError') {
            return this.readError(error);
        }
        // Packed bytes that end before the stream does: node's zlib code,
        // Chromium's words.
        if (error.code === 'Z_BUF_ERROR' || /Compressed input was truncated/.test(error.message)) {
            return this.damagedMember(member, this.say('data deflate jsou neúplná'));
        }
        // Chromium puts zlib's reason into sentences of its own.
        const reason = error.message.replace(/^.*The compressed data was not valid: (.*?)\.?$/, '$1');
        return this.damagedMember(member, this.say('data deflate jsou poškozená (%s)', reason));
    }
}

// Where the end of central directory record begins in tail (a DataView of the
// end of the file): the last one whose comment ends the file, else the last
// one there; -1 for none.
function findEnd(tail) {
    let found = -1;
    for (let at = tail.byteLength - 4; at >= 0; --at) {
        if (tail.getUint32(at, true) !== END_RECORD || tail.byteLength - at < END_SIZE) {
            continue;
        }
        if (at + END_SIZE + tail.getUint16(at + 20, true) === tail.byteLength) {
            return at;
        }
        if (found < 0) {
            found = at;
        }
    }
    return found;
}

// The fields of the ZIP64 extra field (0x0001) that stand for the ones the
// header has at their maximum, in the order the format gives them.
function applyZip64Extra(extra, member) {
    for (let at = 0; at + 4 <= extra.byteLength;) {
        const id = extra.getUint16(at, true);
        const length = extra.getUint16(at + 2, true);
        const data = at + 4;
        const end = Math.min(data + length, extra.byteLength);
        at = data + length;
        if (id !== 0x0001) {
            continue;
        }
        let used = data;
        for (const field of ['size', 'packedSize', 'localHeaderOffset']) {
            if (member[field] !== 0xffffffff) {
                continue;
            }
            if (used + 8 > end) {
                return false;
            }
            member[field] = Number(extra.getBigUint64(used, true));
            used += 8;
        }
    }
    return true;
}

// Whether a member is a GPX file, by its name without its folders.
function isGpxMember(member) {
    return /\.gpx$/i.test(member.name.substring(Math.max(member.name.lastIndexOf('/'),
        member.name.lastIndexOf('\\')) + 1));
}

// Whether a file begins with a zip's local header signature ("PK\x03\x04"),
// as a Pocket Query renamed by a browser or a mail program does: it is read
// as a zip whatever its name.
async function beginsAsZip(blob) {
    const start = new Uint8Array(await blob.slice(0, 4).arrayBuffer());
    return start.length === 4 && start[0] === 0x50 && start[1] === 0x4b && start[2] === 3 &&
        start[3] === 4;
}

// The chosen files ({name, blob}, in order) as dortel_run takes them: the
// list (its bytes) and the blobs it names, to be mounted in order under the
// names "0", "1", ... of the folder. A zip's directory is read and its GPX
// members unpacked, one after another; what is wrong with a zip or a member
// goes into the list, for the engine to report where the program would.
async function readInputs(files, folder, say) {
    const fields = [];
    const blobs = [];
    const mount = (blob) => {
        blobs.push(blob);
        return folder + '/' + (blobs.length - 1);
    };
    for (const file of files) {
        if (!/\.zip$/i.test(file.name) && !(await beginsAsZip(file.blob))) {
            fields.push('gpx', file.name, mount(file.blob));
            continue;
        }
        const zip = new ZipReader(file.blob, file.name, say);
        let members = [];
        let error = '';
        try {
            members = (await zip.directory()).filter(isGpxMember);
        } catch (failed) {
            error = failed.message;
        }
        fields.push('zip', file.name, error, String(members.length));
        for (const member of members) {
            const unpacked = await zip.unpack(member);
            fields.push(mount(unpacked.blob), member.name, String(member.size), unpacked.refusal,
                unpacked.late);
        }
    }
    const list = new TextEncoder().encode(fields.map((field) => field + '\0').join(''));
    return {list, blobs};
}
