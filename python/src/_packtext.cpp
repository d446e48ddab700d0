// packtext._packtext: the C library packtext (lib/packtext.h) for Python, on the CPython C
// API. Whole texts go through packtext_pack and packtext_unpack straight into a bytes object,
// streams through packtext_stream_run; the GIL is let go while a large input is turned, with
// the caller's buffer held all the while.

#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <pythread.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "lib/packtext.h"

namespace {

// Below this many input bytes the work is shorter than letting the GIL go and taking it back.
constexpr size_t kReleaseGilAt = 64 * 1024;
// Output room a stream is given beyond the bound of its input, for what it held from earlier
// input, and the least it grows by.
constexpr size_t kSlack = 1024;

const char kStrHint[] =
    "packtext works on bytes; encode the text first, e.g. text.encode('latin-1')";

// The global owns one reference. PyInit__packtext fills it on the first import and later ones
// reuse it; make_counts calls it without a null check, so it must be set before any function of
// the module runs.
PyObject* counts_type = nullptr;  // packtext.Counts, a named tuple

// The null result lets a caller write return raise_status(status) with the exception already set.
// It touches Python objects, so the GIL must be held again by then.
PyObject* raise_status(int status) {
  PyObject* type = status == PACKTEXT_ERROR_MEMORY ? PyExc_MemoryError : PyExc_ValueError;
  PyErr_Format(type, "%s (packtext status %d)", packtext_status_text(status), status);
  return nullptr;
}

// On 0 the caller owns the view and must give it to PyBuffer_Release; on -1 an exception is set
// and there is nothing to release.
int get_input(PyObject* obj, Py_buffer* view) {
  if (PyUnicode_Check(obj)) {
    PyErr_SetString(PyExc_TypeError, kStrHint);
    return -1;
  }
  // PyBUF_SIMPLE asks for one contiguous run of bytes, so view.buf and view.len describe the whole
  // input.
  return PyObject_GetBuffer(obj, view, PyBUF_SIMPLE);
}

PyObject* make_counts(const packtext_counts& c) {
  // The values must stand in the order of the field names in make_counts_type. K reads an unsigned
  // long long from the variable arguments, hence the casts.
  return PyObject_CallFunction(counts_type, "KKKOO", static_cast<unsigned long long>(c.lines),
                               static_cast<unsigned long long>(c.cut_lines),
                               static_cast<unsigned long long>(c.first_cut_line),
                               c.exact ? Py_True : Py_False,
                               c.ended_by_ctrl_z ? Py_True : Py_False);
}

// Room for all the output of size input bytes, the library's bound; 0 when that does not fit
// in a bytes object.
size_t output_bound(packtext_direction direction, size_t size) {
  const size_t bound =
      direction == PACKTEXT_PACK ? packtext_pack_bound(size) : packtext_unpack_bound(size);
  // Both callers read 0 as failure and raise MemoryError before they allocate.
  return bound > static_cast<size_t>(PY_SSIZE_T_MAX) ? 0 : bound;
}

// Asks for huge pages under a large output buffer, which is fresh memory:
// the kernel then maps it 2 MiB at a time, not 4 KiB, and a text is written 20 to 40% faster.
// A hint only, where the kernel takes it.
void advise_huge_pages(char* buffer, size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr uintptr_t kHuge = uintptr_t{2} << 20;
  // Below 8 MiB (four huge pages) nothing is asked for.
  if (size < 4 * kHuge) return;
  // The start is rounded up and the end down to 2 MiB, so that only huge pages wholly inside the
  // buffer are named, never memory beside it. A buffer of 9 MiB at address 3 MiB gives start 4 MiB
  // and end 12 MiB: 8 MiB advised.
  const uintptr_t start = (reinterpret_cast<uintptr_t>(buffer) + kHuge - 1) & ~(kHuge - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(buffer) + size) & ~(kHuge - 1);
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
  (void)buffer;
  (void)size;
#endif
}

// Runs stream over size bytes of src with mode into a new bytes object, growing it while the
// stream has more to give. With the GIL let go around each run when release_gil.
PyObject* run_stream(packtext_stream* stream, const void* src, size_t size, int mode,
                     packtext_direction direction, bool release_gil) {
  size_t room = output_bound(direction, size);
  if (room == 0) return PyErr_NoMemory();
  // The sum cannot wrap, as room is at most PY_SSIZE_T_MAX, about half of what size_t holds; the
  // minimum keeps it within what a bytes object may have.
  room = std::min(room + kSlack, static_cast<size_t>(PY_SSIZE_T_MAX));
  // A null source leaves the bytes unset. Nothing else holds a reference to the object yet, which
  // is what allows writing into it and resizing it below.
  PyObject* out = PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(room));
  if (out == nullptr) return nullptr;
  // in and dst keep their positions from one run to the next, so each run goes on where the last
  // one stopped.
  packtext_in in{src, size, 0};
  advise_huge_pages(PyBytes_AS_STRING(out), room);
  packtext_out dst{PyBytes_AS_STRING(out), room, 0};
  for (;;) {
    const size_t in_before = in.pos;
    const size_t out_before = dst.pos;
    int status;
    if (release_gil) {
      // No Python object may be touched until the GIL is back. The caller's buffer view keeps src
      // in place meanwhile, and the stream's lock keeps other threads off the stream.
      Py_BEGIN_ALLOW_THREADS
      status = packtext_stream_run(stream, &dst, &in, mode);
      Py_END_ALLOW_THREADS
    } else {
      status = packtext_stream_run(stream, &dst, &in, mode);
    }
    // What was written so far is dropped with out; stream_run sees the null result and marks the
    // object broken.
    if (status < 0) {
      Py_DECREF(out);
      return raise_status(status);
    }
    // PACKTEXT_OK with input left goes round again, and so does PACKTEXT_MORE_OUTPUT even when all
    // input is taken, since the stream still holds output.
    if (status == PACKTEXT_OK && in.pos == in.size) break;
    // A run that moved neither position would repeat for ever, so it becomes an error.
    if (status == PACKTEXT_OK && in.pos == in_before && dst.pos == out_before) {
      Py_DECREF(out);
      PyErr_SetString(PyExc_RuntimeError, "packtext stream took no input and gave no output");
      return nullptr;
    }
    if (status == PACKTEXT_MORE_OUTPUT) {
      // Growing by half keeps the total copying in proportion to the output: 4096 bytes become
      // 6144, while 1024 become 2048 through the least step of kSlack.
      const size_t grown = dst.size + std::max(dst.size / 2, kSlack);
      if (grown > static_cast<size_t>(PY_SSIZE_T_MAX) ||
          _PyBytes_Resize(&out, static_cast<Py_ssize_t>(grown)) < 0) {
        // A size over the limit leaves out alive, whereas a failed resize has already freed it and
        // set it to null; Py_XDECREF covers both.
        Py_XDECREF(out);
        return PyErr_NoMemory();
      }
      // The resize may have moved the object, so the pointer is taken anew. dst.pos stays, because
      // the bytes written so far are kept.
      dst.dst = PyBytes_AS_STRING(out);
      dst.size = grown;
    }
  }
  // Cuts the object to the bytes really written. On failure out is already freed and the exception
  // set, so there is nothing to drop.
  if (_PyBytes_Resize(&out, static_cast<Py_ssize_t>(dst.pos)) < 0) return nullptr;
  return out;
}

// A whole text packed or unpacked; the counts into *counts when it is not null.
PyObject* whole_text(PyObject* data, packtext_direction direction, packtext_counts* counts) {
  Py_buffer view;
  if (get_input(data, &view) < 0) return nullptr;
  const size_t size = static_cast<size_t>(view.len);
  const bool release_gil = size >= kReleaseGilAt;
  // Room for the full bound is made at once, so one library call is enough and there is no loop
  // that grows the output as in run_stream.
  const size_t room = output_bound(direction, size);
  if (room == 0) {
    // From here on each way out must release the view; a bytearray, for one, cannot be resized
    // while a view of it is held.
    PyBuffer_Release(&view);
    return PyErr_NoMemory();
  }
  PyObject* out = PyBytes_FromStringAndSize(nullptr, static_cast<Py_ssize_t>(room));
  if (out == nullptr) {
    PyBuffer_Release(&view);
    return nullptr;
  }
  char* dst = PyBytes_AS_STRING(out);
  advise_huge_pages(dst, room);
  size_t written = 0;
  int status;
  // Works only on plain pointers and locals, no Python objects, so the same body can run with or
  // without the GIL.
  auto run = [&] {
    status = direction == PACKTEXT_PACK
                 ? packtext_pack(view.buf, size, dst, room, &written, counts)
                 : packtext_unpack(view.buf, size, dst, room, &written, counts);
  };
  if (release_gil) {
    Py_BEGIN_ALLOW_THREADS
    run();
    Py_END_ALLOW_THREADS
  } else {
    run();
  }
  // Released only after the conversion has read the input and the GIL is back, and before the
  // status is looked at, so one call serves success and failure.
  PyBuffer_Release(&view);
  if (status < 0) {
    Py_DECREF(out);
    return raise_status(status);
  }
  if (_PyBytes_Resize(&out, static_cast<Py_ssize_t>(written)) < 0) return nullptr;
  return out;
}

PyObject* with_counts(PyObject* data, packtext_direction direction) {
  packtext_counts counts{};
  PyObject* out = whole_text(data, direction, &counts);
  if (out == nullptr) return nullptr;
  PyObject* tuple_counts = make_counts(counts);
  if (tuple_counts == nullptr) {
    Py_DECREF(out);
    return nullptr;
  }
  // PyTuple_Pack takes references of its own, so both local ones are dropped whether or not the
  // pair was made; a null pair goes back with its exception set.
  PyObject* pair = PyTuple_Pack(2, out, tuple_counts);
  Py_DECREF(out);
  Py_DECREF(tuple_counts);
  return pair;
}

PyObject* py_pack(PyObject*, PyObject* data) { return whole_text(data, PACKTEXT_PACK, nullptr); }
PyObject* py_unpack(PyObject*, PyObject* data) {
  return whole_text(data, PACKTEXT_UNPACK, nullptr);
}
PyObject* py_pack_with_counts(PyObject*, PyObject* data) {
  return with_counts(data, PACKTEXT_PACK);
}
PyObject* py_unpack_with_counts(PyObject*, PyObject* data) {
  return with_counts(data, PACKTEXT_UNPACK);
}

// Packer and Unpacker: one stream each, used by one thread at a time; a lock keeps a second
// thread waiting while the first has let the GIL go.
struct StreamObject {
  // Must come first: the casts between PyObject and StreamObject rely on the object header being
  // at the start.
  PyObject_HEAD
  packtext_stream* stream;
  // Held around each run, reset and count of the stream.
  PyThread_type_lock lock;
  // Set when the object is made and not changed after; it chooses the output bound and the name in
  // error messages.
  packtext_direction direction;
  bool finished;  // finish() gave the end of the text
  bool broken;    // a call failed part way: what the stream gave then is lost
};

const char* type_name(const StreamObject* self) {
  return self->direction == PACKTEXT_PACK ? "Packer" : "Unpacker";
}

void take_lock(StreamObject* self) {
  // A free lock is taken without giving up the GIL. When it is busy, the wait must be without the
  // GIL: the holder may be inside run_stream and need the GIL back before it can release the lock,
  // so waiting with it would deadlock.
  if (!PyThread_acquire_lock(self->lock, 0)) {
    Py_BEGIN_ALLOW_THREADS
    PyThread_acquire_lock(self->lock, 1);
    Py_END_ALLOW_THREADS
  }
}

PyObject* stream_new_with(PyTypeObject* type, packtext_direction direction) {
  // tp_alloc fills the object with zeros, so finished and broken start false, and stream and lock
  // are null until they are set.
  auto* self = reinterpret_cast<StreamObject*>(type->tp_alloc(type, 0));
  if (self == nullptr) return nullptr;
  self->direction = direction;
  self->lock = PyThread_allocate_lock();
  self->stream = packtext_stream_create(direction);
  if (self->lock == nullptr || self->stream == nullptr) {
    // This runs stream_dealloc, which frees whichever of the two was made.
    Py_DECREF(self);
    return PyErr_NoMemory();
  }
  return reinterpret_cast<PyObject*>(self);
}

bool no_arguments(const char* name, PyObject* args, PyObject* kwargs) {
  // kwargs is null when the call has no keywords, but an empty dict is accepted too.
  if (PyTuple_GET_SIZE(args) != 0 || (kwargs != nullptr && PyDict_GET_SIZE(kwargs) != 0)) {
    PyErr_Format(PyExc_TypeError, "%s() takes no arguments", name);
    return false;
  }
  return true;
}

PyObject* packer_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
  if (!no_arguments("Packer", args, kwargs)) return nullptr;
  return stream_new_with(type, PACKTEXT_PACK);
}

PyObject* unpacker_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
  if (!no_arguments("Unpacker", args, kwargs)) return nullptr;
  return stream_new_with(type, PACKTEXT_UNPACK);
}

void stream_dealloc(PyObject* obj) {
  auto* self = reinterpret_cast<StreamObject*>(obj);
  if (self->stream != nullptr) packtext_stream_free(self->stream);
  if (self->lock != nullptr) PyThread_free_lock(self->lock);
  // The types are static, so an instance holds no reference to its type that would have to be
  // dropped here.
  Py_TYPE(obj)->tp_free(obj);
}

// One run of the stream over data (or over nothing when data is null) with mode.
PyObject* stream_run(StreamObject* self, PyObject* data, int mode) {
  Py_buffer view{};
  // The buffer is taken before the lock and the state are touched, so a wrong argument, such as a
  // str, raises without marking the stream broken.
  if (data != nullptr && get_input(data, &view) < 0) return nullptr;
  take_lock(self);
  PyObject* out = nullptr;
  // A failed finish() sets broken and not finished, so the caller is told of the failure.
  if (self->broken) {
    PyErr_Format(PyExc_ValueError, "an earlier call of this %s failed; call reset() to start anew",
                 type_name(self));
  } else if (self->finished) {
    PyErr_Format(PyExc_ValueError, "%s.finish() ended the text; call reset() for a new one",
                 type_name(self));
  } else {
    const size_t size = data != nullptr ? static_cast<size_t>(view.len) : 0;
    out = run_stream(self->stream, data != nullptr ? view.buf : "", size, mode, self->direction,
                     size >= kReleaseGilAt);
    // Whatever the cause, the stream may have taken part of the input, so later calls are refused
    // until stream_reset clears the mark.
    if (out == nullptr) {
      self->broken = true;
    } else if (mode == PACKTEXT_END) {
      self->finished = true;
    }
  }
  PyThread_release_lock(self->lock);
  if (data != nullptr) PyBuffer_Release(&view);
  return out;
}

PyObject* stream_feed(PyObject* self, PyObject* data) {
  return stream_run(reinterpret_cast<StreamObject*>(self), data, PACKTEXT_CONTINUE);
}
PyObject* stream_flush(PyObject* self, PyObject*) {
  return stream_run(reinterpret_cast<StreamObject*>(self), nullptr, PACKTEXT_FLUSH);
}
PyObject* stream_finish(PyObject* self, PyObject*) {
  return stream_run(reinterpret_cast<StreamObject*>(self), nullptr, PACKTEXT_END);
}

PyObject* stream_reset(PyObject* obj, PyObject*) {
  auto* self = reinterpret_cast<StreamObject*>(obj);
  // Waits for a run in another thread to end, so the stream is not reset under it.
  take_lock(self);
  packtext_stream_reset(self->stream);
  self->finished = false;
  self->broken = false;
  PyThread_release_lock(self->lock);
  Py_RETURN_NONE;
}

PyObject* stream_counts(PyObject* obj, void*) {
  auto* self = reinterpret_cast<StreamObject*>(obj);
  packtext_counts counts{};
  take_lock(self);
  const int status = packtext_stream_counts(self->stream, &counts);
  // Released before any Python object is made. Neither flag is looked at, so the counts can also
  // be read after finish() or a failed call.
  PyThread_release_lock(self->lock);
  if (status < 0) return raise_status(status);
  return make_counts(counts);
}

PyObject* stream_finished(PyObject* obj, void*) {
  return PyBool_FromLong(reinterpret_cast<StreamObject*>(obj)->finished);
}

PyMethodDef packer_methods[] = {
    {"feed", stream_feed, METH_O,
     "feed($self, data, /)\n--\n\nPacks the whole lines that data completes and gives their bytes; the "
     "rest is held for the next call."},
    {"flush", stream_flush, METH_NOARGS,
     "flush($self, /)\n--\n\nGives the packed bytes of every whole line fed so far."},
    {"finish", stream_finish, METH_NOARGS,
     "finish($self, /)\n--\n\nEnds the text (a last line without a line end is a line) and "
     "gives the rest of its packed bytes. feed() then raises ValueError until reset()."},
    {"reset", stream_reset, METH_NOARGS,
     "reset($self, /)\n--\n\nReady for a new text, as if just made."},
    {nullptr, nullptr, 0, nullptr}};

PyMethodDef unpacker_methods[] = {
    {"feed", stream_feed, METH_O,
     "feed($self, data, /)\n--\n\nUnpacks the whole lines that data completes and gives their bytes; "
     "the rest is held for the next call."},
    {"flush", stream_flush, METH_NOARGS,
     "flush($self, /)\n--\n\nGives the unpacked bytes of every whole line fed so far."},
    {"finish", stream_finish, METH_NOARGS,
     "finish($self, /)\n--\n\nEnds the packed text and gives the rest of the unpacked bytes. "
     "feed() then raises ValueError until reset()."},
    {"reset", stream_reset, METH_NOARGS,
     "reset($self, /)\n--\n\nReady for a new text, as if just made."},
    {nullptr, nullptr, 0, nullptr}};

// The null setters make both attributes read-only.
PyGetSetDef stream_getset[] = {
    {"counts", stream_counts, nullptr,
     "What the text so far tells of its lines, as Counts; final after finish().", nullptr},
    {"finished", stream_finished, nullptr, "Whether finish() has ended the text.", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr}};

PyTypeObject make_stream_type(const char* name, const char* doc, PyMethodDef* methods,
                              newfunc new_function) {
  // Fields not named below stay zero, and PyType_Ready fills in the inherited ones in add_type.
  // Without Py_TPFLAGS_BASETYPE in the flags, Python code cannot subclass the types.
  PyTypeObject type = {PyVarObject_HEAD_INIT(nullptr, 0)};
  type.tp_name = name;
  type.tp_basicsize = sizeof(StreamObject);
  type.tp_dealloc = stream_dealloc;
  type.tp_flags = Py_TPFLAGS_DEFAULT;
  type.tp_doc = doc;
  type.tp_methods = methods;
  type.tp_getset = stream_getset;
  type.tp_new = new_function;
  return type;
}

PyTypeObject packer_type = make_stream_type(
    "packtext.Packer",
    "Packer()\n--\n\nPacks a text given in pieces of any size: feed() each piece, then "
    "finish(). The bytes are those of pack() on the whole text, however it is cut.",
    packer_methods, packer_new);

PyTypeObject unpacker_type = make_stream_type(
    "packtext.Unpacker",
    "Unpacker()\n--\n\nUnpacks a packed text given in pieces of any size: feed() each piece, "
    "then finish(). The bytes are those of unpack() on the whole text, however it is cut.",
    unpacker_methods, unpacker_new);

PyMethodDef module_methods[] = {
    {"pack", py_pack, METH_O,
     "pack(data, /)\n--\n\nThe packed form of a whole text (any bytes-like object), as bytes: "
     "what the program pack writes to w.w for that q.q."},
    {"unpack", py_unpack, METH_O,
     "unpack(data, /)\n--\n\nThe text of a whole packed text (any bytes-like object), as bytes: "
     "what the program unpack writes to e.e for that w.w."},
    {"pack_with_counts", py_pack_with_counts, METH_O,
     "pack_with_counts(data, /)\n--\n\npack(data) and the Counts of the text, as a pair."},
    {"unpack_with_counts", py_unpack_with_counts, METH_O,
     "unpack_with_counts(data, /)\n--\n\nunpack(data) and the Counts of the packed text, as a "
     "pair."},
    {nullptr, nullptr, 0, nullptr}};

// The size of -1 says that the module keeps its state in globals, here counts_type and the two
// type objects.
PyModuleDef module_def = {PyModuleDef_HEAD_INIT,
                          "packtext._packtext",
                          "The C part of packtext: the library packtext on the CPython C API.",
                          -1,
                          module_methods,
                          nullptr,
                          nullptr,
                          nullptr,
                          nullptr};

PyObject* make_counts_type() {
  PyObject* collections = PyImport_ImportModule("collections");
  if (collections == nullptr) return nullptr;
  PyObject* type = PyObject_CallMethod(collections, "namedtuple", "ss", "Counts",
                                       "lines cut_lines first_cut_line exact ended_by_ctrl_z");
  Py_DECREF(collections);
  if (type == nullptr) return nullptr;
  // Set by hand because the class is made from C, with no Python module around it to take the name
  // from; repr and pickle use it to name or find a class.
  PyObject* module_name = PyUnicode_FromString("packtext");
  if (module_name == nullptr || PyObject_SetAttrString(type, "__module__", module_name) < 0) {
    Py_XDECREF(module_name);
    Py_DECREF(type);
    return nullptr;
  }
  Py_DECREF(module_name);
  return type;
}

int add_type(PyObject* module, const char* name, PyTypeObject* type) {
  if (PyType_Ready(type) < 0) return -1;
  // PyModule_AddObject takes over a reference only when it succeeds, so one is added first and
  // dropped again on failure.
  Py_INCREF(type);
  if (PyModule_AddObject(module, name, reinterpret_cast<PyObject*>(type)) < 0) {
    Py_DECREF(type);
    return -1;
  }
  return 0;
}

}  // namespace

// The import system looks for PyInit_ followed by the module's name, _packtext, hence the two
// underscores.
PyMODINIT_FUNC PyInit__packtext() {
  PyObject* module = PyModule_Create(&module_def);
  if (module == nullptr) return nullptr;
  if (counts_type == nullptr) counts_type = make_counts_type();
  if (counts_type == nullptr || add_type(module, "Packer", &packer_type) < 0 ||
      add_type(module, "Unpacker", &unpacker_type) < 0) {
    // Dropping the module also releases what was already added to it; counts_type stays for a
    // later try.
    Py_DECREF(module);
    return nullptr;
  }
  // The module gets a reference of its own, so the global's stays valid for make_counts even if
  // the attribute is deleted.
  Py_INCREF(counts_type);
  if (PyModule_AddObject(module, "Counts", counts_type) < 0) {
    Py_DECREF(counts_type);
    Py_DECREF(module);
    return nullptr;
  }
  PyObject* version = Py_BuildValue("(iii)", PACKTEXT_VERSION_MAJOR, PACKTEXT_VERSION_MINOR,
                                    PACKTEXT_VERSION_PATCH);
  if (version == nullptr || PyModule_AddObject(module, "library_version", version) < 0) {
    // version is null when the tuple could not be built, and still owned here when adding it
    // failed.
    Py_XDECREF(version);
    Py_DECREF(module);
    return nullptr;
  }
  return module;
}
