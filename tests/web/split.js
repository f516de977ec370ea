// The web page's module run as the console program runs: splits FILE (its
// pieces beside it) and prints the log on standard output, an error on
// standard error after "dortelgpx: ", and ends with the program's exit
// status. The language is chosen from LANGUAGE and the locale's variables,
// as the program chooses it.
//   node --no-experimental-fetch split.js SITE FILE SIZE [--count N]
//        [--track-points N] [--route-points N] [--fix]
'use strict';
const fs = require('fs');
const path = require('path');

const [site, file, size, ...options] = process.argv.slice(2);
const limits = {'--count': '', '--track-points': '', '--route-points': ''};
let fix = 0;
for (let i = 0; i < options.length; ++i) {
    if (options[i] === '--fix') {
        fix = 1;
    } else if (options[i] in limits) {
        limits[options[i]] = options[++i];
    } else {
        throw new Error('unknown option ' + options[i]);
    }
}

const out = [];
const handlers = {
    log: (line) => out.push(line + '\n'),
    barMax: () => {},
    barPosition: () => {},
    status: () => {},
    error: (text) => process.stderr.write('dortelgpx: ' + text + '\n'),
    // A piece leaves the module's memory for the disk as soon as it is made.
    piece: (name) => {
        fs.writeFileSync(path.join(path.dirname(file), path.basename(name)), dortel.FS.readFile(name));
        dortel.FS.unlink(name);
    },
};

let dortel;
require(path.resolve(site, 'dortelgpx.js'))({dortel: handlers}).then((loaded) => {
    dortel = loaded;
    const env = process.env;
    const user = env.LC_ALL || env.LC_MESSAGES || env.LANG || '';
    dortel.ccall('dortel_language', 'string', ['string', 'string'], [env.LANGUAGE || '', user]);
    const name = path.basename(file);
    if (fs.existsSync(file)) {
        dortel.FS.writeFile(name, fs.readFileSync(file));
    }
    const status = dortel.ccall('dortel_split', 'number',
        ['string', 'string', 'string', 'string', 'string', 'number'],
        [name, size, limits['--count'], limits['--track-points'], limits['--route-points'], fix]);
    process.stdout.write(out.join(''));
    process.exitCode = status;
});
