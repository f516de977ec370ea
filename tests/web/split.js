// The web page's module run as the console program runs: splits the files
// given (a zip: its GPX members, read and unpacked by the page's unzip.js),
// writes the pieces into the first file's folder, prints the log on standard
// output, an error on standard error after "dortelgpx: ", and ends with the
// program's exit status. The arguments are the program's: the first one and
// any that ends in .gpx or .zip name files, the first other one is the size.
// The language is chosen from LANGUAGE and the locale's variables, as the
// program chooses it; the local time of --track-days is node's (TZ).
//   node --no-experimental-fetch split.js SITE FILE... [SIZE] [--count N]
//        [--track-points N] [--route-points N] [--track-days]
//        [--time-zone ZONE] [--track-gap MINUTES] [--fix] [--join]
//        [--skip-duplicates]
'use strict';
const fs = require('fs');
const path = require('path');
const vm = require('vm');

// Node before 20 (Debian 12 has 18) has no "deflate-raw" in its
// DecompressionStream, which browsers have: it gets the one node 20 has, zlib's
// raw inflate as a web stream.
try {
    new DecompressionStream('deflate-raw');
} catch (error) {
    const Original = globalThis.DecompressionStream;
    globalThis.DecompressionStream = function DecompressionStream(format) {
        if (format !== 'deflate-raw') {
            return new Original(format);
        }
        return require('stream').Duplex.toWeb(require('zlib').createInflateRaw());
    };
}

const [site, ...args] = process.argv.slice(2);
// The page's scripts, as the worker loads them.
for (const script of ['zip.js', 'unzip.js']) {
    vm.runInThisContext(fs.readFileSync(path.join(site, script), 'utf8'), {filename: script});
}

const files = [];
let size = null;
const limits = {'--count': '', '--track-points': '', '--route-points': '', '--track-gap': '',
    '--time-zone': ''};
const flags = {'--track-days': 0, '--fix': 0, '--join': 0, '--skip-duplicates': 0};
for (let i = 0; i < args.length; ++i) {
    const arg = args[i];
    if (arg in flags) {
        flags[arg] = 1;
    } else if (arg in limits) {
        limits[arg] = args[++i];
    } else if (arg.startsWith('--')) {
        throw new Error('unknown option ' + arg);
    } else if (files.length === 0 || /\.(gpx|zip)$/i.test(arg)) {
        files.push(arg);
    } else if (size === null) {
        size = arg;
    }
}
const folder = path.dirname(files[0]);

const out = [];
const handlers = {
    log: (line) => out.push(line + '\n'),
    barMax: () => {},
    barPosition: () => {},
    status: () => {},
    error: (text) => process.stderr.write('dortelgpx: ' + text + '\n'),
    // A piece leaves the module's memory for the disk as soon as it is made.
    piece: (name) => {
        fs.writeFileSync(path.join(folder, path.basename(name)), dortel.FS.readFile(name));
        dortel.FS.unlink(name);
    },
};

let dortel;
require(path.resolve(site, 'dortelgpx.js'))({dortel: handlers}).then(async (loaded) => {
    dortel = loaded;
    const env = process.env;
    const user = env.LC_ALL || env.LC_MESSAGES || env.LANG || '';
    dortel.ccall('dortel_language', 'string', ['string', 'string'], [env.LANGUAGE || '', user]);
    const chosen = files.map((file) => ({name: path.basename(file), blob: new Blob([fs.readFileSync(file)])}));
    const {list, blobs} = await readInputs(chosen, '/in', catalogueSay(dortel));
    const FS = dortel.FS;
    FS.mkdir('/in');
    for (let i = 0; i < blobs.length; ++i) {
        FS.writeFile('/in/' + i, new Uint8Array(await blobs[i].arrayBuffer()));
    }
    FS.mkdir('/run');
    FS.chdir('/run');
    const status = dortel.ccall('dortel_run', 'number',
        ['array', 'number', 'string', 'string', 'string', 'string', 'string', 'number', 'string',
            'number', 'number', 'number'],
        [list, list.length, size === null ? '5000' : size, limits['--count'],
            limits['--track-points'], limits['--route-points'], limits['--track-gap'],
            flags['--track-days'], limits['--time-zone'], flags['--fix'], flags['--join'],
            flags['--skip-duplicates']]);
    process.stdout.write(out.join(''));
    process.exitCode = status;
});
