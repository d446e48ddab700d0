// The page: takes a dropped or chosen file, packs or unpacks it in a worker so that the page
// keeps answering, and offers the result for download as w.w or e.e. The status, a live
// region, says what happened and what the notices say.

const worker = new Worker(new URL('worker.js', import.meta.url), { type: 'module' });
const $ = (id) => document.getElementById(id);
const status = $('status');
const sizes = $('sizes');
const notices = $('notices');
const download = $('download');
let ready = false;
let pending = null;

const number = (n) => n.toLocaleString('en');

function lines(count, first, what) {
  return count === 1
    ? `1 line ${what.one}: line ${number(first)}.`
    : `${number(count)} lines ${what.many}; the first is line ${number(first)}.`;
}

function say(direction, counts) {
  const words = [];
  if (direction === 'pack') {
    if (counts.cutLines > 0) {
      words.push(lines(counts.cutLines, counts.firstCutLine, {
        one: 'did not fit in 255 bytes and was cut',
        many: 'did not fit in 255 bytes and were cut',
      }));
    }
    if (counts.endedByCtrlZ) words.push('A Ctrl-Z ended the text: it and what follows it are not packed.');
    words.push(counts.exact
      ? 'Unpacking gives this text back byte for byte.'
      : 'Unpacking will not give this text back byte for byte: some line will not fit in unpack’s 160 bytes, ends in something else than CR LF, or was cut here.');
  } else {
    if (counts.cutLines > 0) {
      words.push(lines(counts.cutLines, counts.firstCutLine, {
        one: 'did not fit in 160 bytes and was cut',
        many: 'did not fit in 160 bytes and were cut',
      }));
    }
    if (counts.endedByCtrlZ) words.push('A Ctrl-Z ended the packed text: what follows it is not unpacked.');
  }
  notices.replaceChildren(...words.map((text) => Object.assign(document.createElement('li'), { textContent: text })));
}

function showSizes(direction, before, after, ms) {
  const [text, packed] = direction === 'pack' ? [before, after] : [after, before];
  const gain = text > 0 ? ((1 - packed / text) * 100).toFixed(1) : '0.0';
  const rows = [['Text', text], ['Packed', packed]];
  sizes.replaceChildren(...rows.flatMap(([what, n]) => [
    Object.assign(document.createElement('dt'), { textContent: what }),
    Object.assign(document.createElement('dd'), { textContent: `${number(n)} bytes` }),
  ]),
  Object.assign(document.createElement('dt'), { textContent: 'Gain' }),
  Object.assign(document.createElement('dd'), { textContent: `${gain} % (${direction === 'pack' ? 'packed' : 'unpacked'} in ${ms.toFixed(0)} ms)` }));
  sizes.hidden = false;
}

let job = 0;  // the file being turned; results of an earlier one are dropped
let workerFailed = false;

function take(file) {
  if (workerFailed) return;
  if (!ready) {
    pending = file;
    status.textContent = `${file.name} waits for the codec…`;
    return;
  }
  job += 1;
  download.hidden = true;
  sizes.hidden = true;
  notices.replaceChildren();
  status.textContent = `Reading ${file.name}…`;
  status.dataset.state = 'reading';
  const choice = document.querySelector('input[name=direction]:checked').value;
  worker.postMessage({ job, file, choice });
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
    return;
  }
  if (data.error) {
    status.textContent = `Could not turn ${data.name}: ${data.error}`;
    status.dataset.state = 'failed';
    return;
  }
  const result = data.direction === 'pack' ? 'w.w' : 'e.e';
  showSizes(data.direction, data.size, data.blob.size, data.ms);
  say(data.direction, data.counts);
  if (download.href) URL.revokeObjectURL(download.href);
  download.href = URL.createObjectURL(data.blob);
  download.download = result;
  download.textContent = `Download ${result}`;
  download.hidden = false;
  const words = [...notices.children].map((li) => li.textContent).join(' ');
  status.textContent = `${data.direction === 'pack' ? 'Packed' : 'Unpacked'} ${data.name}. ${words}`;
  status.dataset.state = 'done';
  download.focus();
};
worker.onerror = (event) => {
  workerFailed = true;
  status.textContent = `The codec could not start: ${event.message ?? 'no WebAssembly'}`;
  status.dataset.state = 'failed';
};

$('file').addEventListener('change', (event) => {
  if (event.target.files.length > 0) take(event.target.files[0]);
  // So that choosing the same file again, to turn it the other way, is a change too.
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
