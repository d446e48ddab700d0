// The page: takes a dropped or chosen file, packs or unpacks it in a worker so that the page
// keeps answering, and offers the result for download under the file's own name. A text is
// packed with the line ends it has, a packed file unpacked with those chosen. The notices are
// the library's own words; a result that would be given back otherwise is a warning, and
// its download takes one more step. The status, a live region, says what happened.

const worker = new Worker(new URL('worker.js', import.meta.url), { type: 'module' });
const $ = (id) => document.getElementById(id);
const status = $('status');
const result = $('result');
const sizes = $('sizes');
const warning = $('warning');
const accept = $('accept');
const notices = $('notices');
const download = $('download');
let ready = false;
let pending = null;

const number = (n) => n.toLocaleString('en');
const kLineEnds = { crlf: 'CR LF, for DOS and Windows', lf: 'LF, for Unix and macOS' };
// The notes in their order: the ways in which a text does not come back, then the signs of a
// text that wants other settings.
const kNoteKinds = ['cut', 'comesBackCut', 'lineEndChanged', 'unendedLastLine', 'ctrlZ', 'lfInLine', 'utf16Mark'];

// The name of the result: notes.txt packs to notes.txt.w, and notes.txt.w unpacks to notes.txt.
function resultName(direction, name) {
  if (direction === 'pack') return `${name}.w`;
  return /\.w$/i.test(name) && name.length > 2 ? name.slice(0, -2) : `${name}.txt`;
}

function row(term, description) {
  return [
    Object.assign(document.createElement('dt'), { textContent: term }),
    Object.assign(document.createElement('dd'), { textContent: description }),
  ];
}

function showSizes(data) {
  const [text, packed] = data.direction === 'pack' ? [data.size, data.blob.size] : [data.blob.size, data.size];
  const gain = text > 0 ? ((1 - packed / text) * 100).toFixed(1) : '0.0';
  const ends = `${kLineEnds[data.lf ? 'lf' : 'crlf']}, ${data.direction === 'pack' ? 'as the text has them' : 'as chosen'}`;
  sizes.replaceChildren(
    ...row('Text', `${number(text)} bytes`),
    ...row('Packed', `${number(packed)} bytes`),
    ...row('Gain', `${gain} % (${data.direction === 'pack' ? 'packed' : 'unpacked'} in ${data.ms.toFixed(0)} ms)`),
    ...row('Line ends', ends),
  );
}

function showNotices(words) {
  notices.replaceChildren(...words.map((text) => Object.assign(document.createElement('li'), { textContent: text })));
}

// Offers the download, at once or once the loss is accepted.
function offer(blob, name, lossy) {
  if (download.href) URL.revokeObjectURL(download.href);
  download.href = URL.createObjectURL(blob);
  download.download = name;
  download.textContent = `Download ${name}`;
  accept.checked = false;
  warning.hidden = !lossy;
  download.setAttribute('aria-disabled', String(lossy));
  download.tabIndex = lossy ? -1 : 0;
}

accept.addEventListener('change', () => {
  download.setAttribute('aria-disabled', String(!accept.checked));
  download.tabIndex = accept.checked ? 0 : -1;
});
download.addEventListener('click', (event) => {
  if (download.getAttribute('aria-disabled') === 'true') event.preventDefault();
});

let job = 0; // the file being converted; results of an earlier one are dropped
let workerFailed = false;

function take(file) {
  if (workerFailed) return;
  if (!ready) {
    pending = file;
    status.textContent = `${file.name} waits for the codec…`;
    return;
  }
  job += 1;
  result.hidden = true;
  status.textContent = `Reading ${file.name}…`;
  status.dataset.state = 'reading';
  const choice = document.querySelector('input[name=direction]:checked').value;
  const unpackLf = document.querySelector('input[name=line-ends]:checked').value === 'lf';
  worker.postMessage({ job, file, choice, unpackLf });
}

function done(data) {
  const packing = data.direction === 'pack';
  const lossy = packing ? !data.counts.exact : data.counts.cutLines > 0;
  const words = kNoteKinds.map((kind) => data.notes[kind].words).filter((w) => w !== '');
  showSizes(data);
  showNotices(words);
  const warned = packing
    ? 'unpacking will not give this file back byte for byte.'
    : 'lines of this file did not come back whole.';
  const notText = data.notText ? ` ${data.name} is ${data.notText}, not a text.` : '';
  $('warning-words').textContent = `${warned}${notText}`;
  offer(data.blob, resultName(data.direction, data.name), lossy || data.notText !== null);
  result.hidden = false;
  const how = packing ? `Packed ${data.name}, read with ${data.lf ? 'LF' : 'CR LF'} line ends.` : `Unpacked ${data.name}, with ${data.lf ? 'LF' : 'CR LF'} line ends.`;
  const Warned = warned[0].toUpperCase() + warned.slice(1);
  status.textContent = warning.hidden ? `${how} ${words.join(' ')}` : `Warning: ${how} ${Warned}${notText} ${words.join(' ')}`;
  status.dataset.state = warning.hidden ? 'done' : 'warned';
  (warning.hidden ? download : accept).focus();
}

worker.onmessage = ({ data }) => {
  if (data.ready) {
    ready = true;
    status.textContent = `Ready${data.simd ? '' : ' (without SIMD)'}: drop or choose a file.`;
    status.dataset.state = 'ready';
    if (pending !== null) take(pending);
    pending = null;
    return;
  }
  if (data.job !== job) return;
  if (data.working) {
    status.textContent = `${data.direction === 'pack' ? 'Packing' : 'Unpacking'} ${data.name}…`;
    status.dataset.state = 'working';
  } else if (data.error) {
    status.textContent = `Could not convert ${data.name}: ${data.error}`;
    status.dataset.state = 'failed';
  } else if (data.blob === undefined) {
    status.textContent = `Not packed: ${data.name} is ${data.notText}, not a text. Choose “Pack it” to pack it all the same.`;
    status.dataset.state = 'not-text';
  } else {
    done(data);
  }
};
worker.onerror = (event) => {
  workerFailed = true;
  status.textContent = `The codec could not start: ${event.message ?? 'no WebAssembly'}`;
  status.dataset.state = 'failed';
};

$('file').addEventListener('change', (event) => {
  if (event.target.files.length > 0) take(event.target.files[0]);
  // So that choosing the same file again, to convert it the other way, is a change too.
  event.target.value = '';
});
const drop = $('drop');
for (const type of ['dragenter', 'dragover']) {
  drop.addEventListener(type, (event) => {
    event.preventDefault();
    drop.classList.add('over');
  });
}
for (const type of ['dragleave', 'drop']) drop.addEventListener(type, () => drop.classList.remove('over'));
drop.addEventListener('drop', (event) => {
  event.preventDefault();
  if (event.dataTransfer.files.length > 0) take(event.dataTransfer.files[0]);
});
// A file dropped outside the zone is not opened in place of the page.
window.addEventListener('dragover', (event) => event.preventDefault());
window.addEventListener('drop', (event) => event.preventDefault());
