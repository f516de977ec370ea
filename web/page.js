// The page: hands the chosen or dropped files (GPX files and zips of them) to
// the worker (worker.js), which splits them with the program's engine, and
// shows what the engine reports:
// the log, the bars, the status line, a summary with the warnings. The
// pieces come one by one as they are made; they are offered as a zip and as
// links, or written into a folder the user chose. Nothing leaves the
// browser. Test hooks (docs/web.md): #file, #size, #join, #skip-duplicates,
// #track-days, #time-zone, #track-gap, #status, #log, #zip, the links in
// #pieces and data-done on <body>.
'use strict';

// The page's own texts; the log, the errors, the status and the summary are
// the engine's, from the program's catalogue, in the language it chose, and
// so are the labels of the options dialog's check boxes that the page has
// too (data-catalogue, sent by the worker).
const TEXTS = {
    cs: {
        intro: 'Rozdělí velký GPX soubor na menší, celé GPX soubory (kusy) pro GPS přístroj, ' +
            'který omezuje velikost nebo počet souborů.',
        privacy: 'Soubor zůstává v tomto počítači: stránka ho čte a dělí jen v prohlížeči, ' +
            'nikam ho neposílá a po svém načtení už nic nestahuje ani neodesílá.',
        size: 'Velikost výsledných souborů',
        unit: 'kb',
        choose: 'Vyber soubory GPX nebo zip',
        drop: 'nebo je přetáhni na stránku.',
        options: 'Možnosti',
        count: 'Nejvýše položek v souboru',
        trackPoints: 'Nejvýše bodů ve stopě',
        routePoints: 'Nejvýše bodů v trase',
        trackGap: 'Rozdělit stopy při přestávce delší než',
        minutes: 'min',
        noLimit: 'prázdné: bez omezení',
        trackDays: 'Rozdělit stopy po dnech',
        timeZone: 'Časové pásmo dnů',
        localTime: 'místní čas',
        zoneHint: '±HH:MM nebo Z; místní čas prohlížeče je nyní UTC%s',
        fix: 'Opravit chybné znaky, pro které přístroj soubor odmítne',
        folder: 'Uložit do složky…',
        folderHint: 'Každý kus se zapíše do zvolené složky (např. GPX složky přístroje), ' +
            'jakmile je hotový; soubory stejných jmen nahradí.',
        inFolder: 'Kusy se ukládají do složky: %s',
        zipFolder: 'Zpět ke stažení',
        zip: 'Stáhnout všechny kusy (zip)',
        pieces: 'Kusy',
        summary: 'Souhrn',
        piecesMade: 'Kusů: %s, celkem %s KiB',
        saved: 'uložen do složky',
        failed: 'Modul stránky se nepodařilo spustit: ',
        folderFailed: 'Kus se nepodařilo uložit do složky: ',
    },
    en: {
        intro: 'Splits one large GPX file into smaller, complete GPX files (pieces) for a GPS ' +
            'receiver that limits file size or count.',
        privacy: 'The file stays on this computer: the page reads and splits it in the browser ' +
            'only, sends it nowhere, and fetches or sends nothing once it has loaded.',
        size: 'Size of the pieces',
        unit: 'kb',
        choose: 'Choose GPX files or zips',
        drop: 'or drop them on the page.',
        options: 'Options',
        count: 'Items per file at most',
        trackPoints: 'Points per track at most',
        routePoints: 'Points per route at most',
        trackGap: 'Cut tracks at pauses longer than',
        minutes: 'min',
        noLimit: 'empty: no limit',
        trackDays: 'Cut tracks by day',
        timeZone: 'Time zone of the days',
        localTime: 'local time',
        zoneHint: '±HH:MM or Z; the browser\'s local time is now UTC%s',
        fix: 'Fix bad characters for which a receiver refuses the file',
        folder: 'Save to folder…',
        folderHint: 'Each piece is written into the chosen folder (such as the receiver\'s GPX ' +
            'folder) as soon as it is complete, replacing files of the same names.',
        inFolder: 'The pieces are saved into the folder: %s',
        zipFolder: 'Back to downloads',
        zip: 'Download all pieces (zip)',
        pieces: 'Pieces',
        summary: 'Summary',
        piecesMade: 'Pieces: %s, %s KiB in all',
        saved: 'saved into the folder',
        failed: 'The page\'s module could not be started: ',
        folderFailed: 'A piece could not be saved into the folder: ',
    },
};

const $ = (id) => document.getElementById(id);
let texts = TEXTS.cs;
let warningPrefix = 'VAROVÁNÍ: ';
let ready = false;
let running = false;
let scrolling = false;
// The folder the pieces go into (File System Access API), or null.
let folder = null;
let run = null;

function say(key, ...values) {
    let i = 0;
    return texts[key].replace(/%s/g, () => values[i++]);
}

// The browser's offset from UTC now, "+01:00": the days' time zone where the
// field is empty (on other dates the zone's rules of that date).
function browserOffset() {
    const minutes = -new Date().getTimezoneOffset();
    const two = (n) => String(n).padStart(2, '0');
    const absolute = Math.abs(minutes);
    return (minutes < 0 ? '-' : '+') + two(Math.floor(absolute / 60)) + ':' + two(absolute % 60);
}

function showTexts(labels) {
    for (const element of document.querySelectorAll('[data-text]')) {
        element.textContent = say(element.dataset.text);
    }
    for (const element of document.querySelectorAll('[data-placeholder]')) {
        element.placeholder = say(element.dataset.placeholder);
    }
    $('zone-hint').textContent = say('zoneHint', browserOffset());
    for (const element of document.querySelectorAll('[data-catalogue]')) {
        element.textContent = labels[element.dataset.catalogue];
    }
}

function setDone(outcome) {
    document.body.dataset.done = outcome;
    running = false;
    $('file').disabled = false;
}

function addLine(parent, text, tag = 'li') {
    const item = document.createElement(tag);
    item.textContent = text;
    parent.append(item);
    return item;
}

// What one run gathers: the pieces (kept unless they go into a folder), the
// warnings, the writes into the folder in order; named after the first file.
function newRun(files) {
    return {name: files[0].name, pieces: [], count: 0, bytes: 0, warnings: [], error: '',
        writing: Promise.resolve(), folder};
}

function start(files) {
    if (!ready || running || files.length === 0) {
        return;
    }
    running = true;
    delete document.body.dataset.done;
    $('file').disabled = true;
    // The last run's pieces go.
    for (const link of document.querySelectorAll('#pieces a, #zip[href]')) {
        URL.revokeObjectURL(link.href);
    }
    for (const id of ['log', 'pieces', 'warnings']) {
        $(id).replaceChildren();
    }
    const zip = $('zip');
    zip.removeAttribute('href');
    zip.hidden = true;
    $('summary').hidden = true;
    $('status').textContent = '';
    $('status').classList.remove('error');
    run = newRun(files);
    // The time zone counts only for the days, as its field is enabled only
    // with them.
    const trackDays = $('track-days').checked;
    worker.postMessage({files, size: $('size').value, count: $('count').value,
        trackPoints: $('track-points').value, routePoints: $('route-points').value,
        trackGap: $('track-gap').value, trackDays, timeZone: trackDays ? $('time-zone').value : '',
        fix: $('fix').checked, join: $('join').checked,
        skipDuplicates: $('skip-duplicates').checked});
}

async function writeToFolder(target, name, blob) {
    const handle = await target.getFileHandle(name, {create: true});
    // The file keeps what it held until the stream is closed: a piece's name
    // always holds a whole piece.
    const stream = await handle.createWritable();
    await stream.write(blob);
    await stream.close();
}

function takePiece(message) {
    const blob = new Blob([message.bytes], {type: 'application/gpx+xml'});
    run.count += 1;
    run.bytes += blob.size;
    if (run.folder) {
        const target = run.folder;
        run.writing = run.writing.then(() => writeToFolder(target, message.name, blob));
        addLine($('pieces'), message.name + ' – ' + texts.saved);
        return;
    }
    // A piece of a name made before (two inputs of one name) replaces it, as
    // it replaces the file on a disk.
    const piece = {name: message.name, blob, crc: message.crc};
    const made = run.pieces.findIndex((earlier) => earlier.name === piece.name);
    if (made >= 0) {
        run.pieces[made] = piece;
    } else {
        run.pieces.push(piece);
    }
}

// New lines show at the log's end, as in the window; once a frame at most.
function scrollLog() {
    if (!scrolling) {
        scrolling = true;
        requestAnimationFrame(() => {
            $('log').scrollTop = $('log').scrollHeight;
            scrolling = false;
        });
    }
}

function showPieces() {
    const list = $('pieces');
    for (const piece of run.pieces) {
        const link = document.createElement('a');
        link.href = URL.createObjectURL(piece.blob);
        link.download = piece.name;
        link.textContent = piece.name;
        list.append(document.createElement('li'));
        list.lastChild.append(link);
    }
    if (run.pieces.length > 0) {
        const zip = $('zip');
        zip.href = URL.createObjectURL(storedZip(run.pieces));
        zip.download = run.name.replace(/\.[^.]*$/, '') + '.zip';
        zip.hidden = false;
    }
}

function showSummary() {
    const summary = $('summary');
    summary.hidden = false;
    $('summary-status').textContent = run.error || $('status').textContent;
    $('summary-pieces').textContent =
        say('piecesMade', String(run.count), String(Math.ceil(run.bytes / 1024)));
    for (const warning of run.warnings) {
        addLine($('warnings'), warning);
    }
}

async function finish(status) {
    try {
        await run.writing;
    } catch (error) {
        run.error = texts.folderFailed + error.message;
        status = 1;
    }
    if (run.error) {
        $('status').textContent = run.error;
        $('status').classList.add('error');
    }
    showPieces();
    showSummary();
    setDone(status === 0 ? 'ok' : 'error');
}

function onMessage(event) {
    const message = event.data;
    switch (message.type) {
    case 'ready':
        texts = TEXTS[message.language] || TEXTS.en;
        document.documentElement.lang = message.language;
        warningPrefix = message.warning;
        showTexts(message.labels);
        $('folder').hidden = !('showDirectoryPicker' in window);
        document.body.classList.remove('loading');
        ready = true;
        break;
    case 'failed':
        $('status').textContent = texts.failed + message.text;
        $('status').classList.add('error');
        document.body.classList.remove('loading');
        ready = false;
        setDone('error');
        break;
    case 'log':
        $('log').append(message.line + '\n');
        scrollLog();
        if (message.line.startsWith(warningPrefix)) {
            run.warnings.push(message.line);
        }
        break;
    case 'bar': {
        const bar = $(message.bar === 0 ? 'progress' : 'piece-progress');
        bar.max = Math.max(1, message.max);
        bar.value = message.position;
        break;
    }
    case 'status':
        $('status').textContent = message.text;
        break;
    case 'piece':
        takePiece(message);
        break;
    case 'error':
        run.error = message.text;
        break;
    case 'done':
        finish(message.status);
        break;
    }
}

async function chooseFolder() {
    try {
        folder = await window.showDirectoryPicker({id: 'dortelgpx', mode: 'readwrite'});
    } catch (error) {
        return; // the user closed the chooser
    }
    $('folder-name').textContent = say('inFolder', folder.name);
    $('back').hidden = false;
}

function forgetFolder() {
    folder = null;
    $('folder-name').textContent = '';
    $('back').hidden = true;
}

const worker = new Worker('worker.js');
worker.onmessage = onMessage;
// The worker itself failed (it could not be loaded, or its module ran out of
// memory): the run, if any, ends with the browser's error.
worker.onerror = (event) => {
    event.preventDefault();
    onMessage({data: {type: 'failed', text: event.message || ''}});
};

$('file').addEventListener('change', () => {
    const files = [...$('file').files];
    // The same files may be chosen again for the next run.
    $('file').value = '';
    start(files);
});
// The time zone's field is enabled with the days (a browser may have kept
// the check box's state from before a reload).
const enableZone = () => {
    $('time-zone').disabled = !$('track-days').checked;
};
enableZone();
$('track-days').addEventListener('change', enableZone);
$('folder').addEventListener('click', chooseFolder);
$('back').addEventListener('click', forgetFolder);
document.addEventListener('dragover', (event) => {
    event.preventDefault();
    event.dataTransfer.dropEffect = running ? 'none' : 'copy';
});
document.addEventListener('drop', (event) => {
    event.preventDefault();
    if (!running) {
        start([...event.dataTransfer.files]);
    }
});
