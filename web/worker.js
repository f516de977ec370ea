// The page's worker: runs the split engine's module (dortelgpx.js and
// dortelgpx.wasm) on the files the page hands over and sends back what the
// engine reports: log lines, the bars, the status, each piece as soon as it
// is made, the error and the exit status. A GPX file is read in place, in
// blocks of 4 MiB; a zip's GPX members are unpacked first (unzip.js); each
// piece leaves the module's memory when it is made.
'use strict';
importScripts('zip.js', 'unzip.js', 'dortelgpx.js');

// How much of the chosen file one read takes from it.
const READ_BLOCK = 4 * 1024 * 1024;
// A bar moves on the page by at least this share of its length.
const BAR_STEPS = 500;

let dortel = null;
// The module's catalogue texts, filled (unzip.js).
let say = null;
const bars = [{max: 0, shown: -1}, {max: 0, shown: -1}];

// The chosen file is read through WORKERFS; its reads go through one block
// of READ_BLOCK bytes, so that the file is asked for few large slices
// instead of one for each of the engine's reads.
function readInBlocks(workerfs) {
    const reader = new FileReaderSync();
    let block = {blob: null, start: 0, bytes: new Uint8Array(0)};
    workerfs.stream_ops.read = (stream, buffer, offset, length, position) => {
        const blob = stream.node.contents;
        const end = Math.min(position + length, stream.node.size);
        let at = position;
        while (at < end) {
            if (block.blob !== blob || at < block.start || at >= block.start + block.bytes.length) {
                const bytes = reader.readAsArrayBuffer(blob.slice(at, at + READ_BLOCK));
                block = {blob, start: at, bytes: new Uint8Array(bytes)};
            }
            const from = at - block.start;
            const n = Math.min(end - at, block.bytes.length - from);
            buffer.set(block.bytes.subarray(from, from + n), offset + (at - position));
            at += n;
        }
        return at - position;
    };
}

// The pieces are written into the module's memory (MEMFS), which grows a
// file larger than 1 MiB by an eighth at a time, copying it each time: a
// piece of 5 MB is copied over a dozen times. Doubled instead, it is
// copied a few times (a 200 MB run took 6 s instead of 9).
function growByDoubling(memfs) {
    const expand = memfs.expandFileStorage;
    memfs.expandFileStorage = (node, capacity) => {
        const had = node.contents ? node.contents.length : 0;
        expand(node, capacity > had ? Math.max(capacity, 2 * had) : capacity);
    };
}

function barPosition(bar, position) {
    const state = bars[bar];
    const step = Math.max(1, Math.floor(state.max / BAR_STEPS));
    if (state.shown < 0 || Math.abs(position - state.shown) >= step || position === state.max) {
        state.shown = position;
        postMessage({type: 'bar', bar, max: state.max, position});
    }
}

const handlers = {
    log: (line) => postMessage({type: 'log', line}),
    barMax: (bar, max) => {
        bars[bar] = {max, shown: -1};
    },
    barPosition,
    status: (text) => postMessage({type: 'status', text}),
    error: (text) => postMessage({type: 'error', text}),
    piece: (path) => {
        const bytes = dortel.FS.readFile(path);
        dortel.FS.unlink(path);
        const name = path.substring(path.lastIndexOf('/') + 1);
        postMessage({type: 'piece', name, bytes, crc: crc32(bytes)}, [bytes.buffer]);
    },
};

// Splits the files (a zip: its GPX members, unpacked first) in a folder of
// the module's memory where each stands beside its pieces, as the program
// splits files beside them; their bytes are mounted in another.
async function split(job) {
    const FS = dortel.FS;
    const files = job.files.map((file) => ({name: file.name, blob: file}));
    const {list, blobs} = await readInputs(files, '/in', say);
    FS.mkdir('/in');
    FS.mount(FS.filesystems.WORKERFS, {blobs: blobs.map((data, i) => ({name: String(i), data}))},
        '/in');
    FS.mkdir('/run');
    FS.chdir('/run');
    let status;
    try {
        status = dortel.ccall('dortel_run', 'number',
            ['array', 'number', 'string', 'string', 'string', 'string', 'string', 'number',
                'string', 'number', 'number', 'number'],
            [list, list.length, job.size, job.count, job.trackPoints, job.routePoints,
                job.trackGap, job.trackDays ? 1 : 0, job.timeZone, job.fix ? 1 : 0,
                job.join ? 1 : 0, job.skipDuplicates ? 1 : 0]);
    } finally {
        FS.chdir('/');
        for (const left of FS.readdir('/run')) {
            if (left !== '.' && left !== '..') {
                FS.unlink('/run/' + left);
            }
        }
        FS.rmdir('/run');
        FS.unmount('/in');
        FS.rmdir('/in');
    }
    postMessage({type: 'done', status});
}

onmessage = async (event) => {
    try {
        await split(event.data);
    } catch (error) {
        postMessage({type: 'error', text: String(error)});
        postMessage({type: 'done', status: 1});
    }
};

DortelModule({dortel: handlers}).then((module) => {
    dortel = module;
    readInBlocks(dortel.FS.filesystems.WORKERFS);
    growByDoubling(dortel.FS.filesystems.MEMFS);
    const list = (navigator.languages || []).join(':');
    const language = dortel.ccall('dortel_language', 'string', ['string', 'string'],
        [list, navigator.language || '']);
    const text = (czech) => dortel.ccall('dortel_text', 'string', ['string'], [czech]);
    say = catalogueSay(dortel);
    // The options dialog's own labels, without the mark of their access key.
    const label = (czech) => text(czech).replace(/&(.)/g, '$1');
    postMessage({type: 'ready', language, warning: text('VAROVÁNÍ: '), labels: {
        join: label('Spo&jit soubory do jedné sady kusů'),
        skipDuplicates: label('Vynechat &duplicitní body'),
    }});
}, (error) => {
    postMessage({type: 'failed', text: String(error)});
});
