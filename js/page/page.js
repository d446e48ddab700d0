// The page: takes a dropped or chosen file, packs or unpacks it in a worker so that the page
// keeps answering, and offers the result for download as w.w or e.e.

const worker = new Worker(new URL('worker.js', import.meta.url), { type: 'module' });
const $ = (id) => document.getElementById(id);
const status = $('status');
const sizes = $('sizes');
const notices = $('notices');
const download = $('download');
let ready = false;
let pending = null;

const number = (n) => n.toLocaleString('en');

// A packed file holds code pairs: a code byte (249 to 254) and an index byte (146 to 245).
// Text in UTF-8 never has bytes above 247, so one pair says "packed".
function looksPacked(name, bytes) {
  if (/\.w$/i.test(name)) return true;
  for (let k = 0; k + 1 < bytes.length; ++k) {
    if (bytes[k] >= 249 && bytes[k] <= 254 && bytes[k + 1] >= 146 && bytes[k + 1] <= 245) return true;
  }
  return false;
}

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

async function take(file) {
  if (!ready) {
    pending = file;
    return;
  }
  download.hidden = true;
  sizes.hidden = true;
  notices.replaceChildren();
  status.textContent = `Reading ${file.name}…`;
  status.dataset.state = 'reading';
  const bytes = new Uint8Array(await file.arrayBuffer());
  const chosen = document.querySelector('input[name=direction]:checked').value;
  const direction = chosen !== 'auto' ? chosen : looksPacked(file.name, bytes) ? 'unpack' : 'pack';
  status.textContent = `${direction === 'pack' ? 'Packing' : 'Unpacking'} ${file.name}…`;
  status.dataset.state = 'working';
  worker.postMessage({ direction, bytes, size: bytes.length, name: file.name }, [bytes.buffer]);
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
  if (data.error) {
    status.textContent = `Could not ${data.direction} ${data.name}: ${data.error}`;
    status.dataset.state = 'failed';
    return;
  }
  const result = data.direction === 'pack' ? 'w.w' : 'e.e';
  showSizes(data.direction, data.size, data.bytes.length, data.ms);
  say(data.direction, data.counts);
  if (download.href) URL.revokeObjectURL(download.href);
  download.href = URL.createObjectURL(new Blob([data.bytes], { type: 'application/octet-stream' }));
  download.download = result;
  download.textContent = `Download ${result}`;
  download.hidden = false;
  status.textContent = `${data.direction === 'pack' ? 'Packed' : 'Unpacked'} ${data.name}.`;
  status.dataset.state = 'done';
  download.focus();
};
worker.onerror = (event) => {
  status.textContent = `The codec could not start: ${event.message ?? 'no WebAssembly'}`;
  status.dataset.state = 'failed';
};

$('file').addEventListener('change', (event) => {
  if (event.target.files.length > 0) take(event.target.files[0]);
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
