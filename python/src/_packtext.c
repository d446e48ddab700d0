/* packtext._packtext: the C library packtext (lib/packtext.h) for Python, on the CPython C
 * API. Whole texts go through packtext_pack and packtext_unpack straight into a bytes object,
 * streams through packtext_stream_run; the GIL is let go while a large input is converted, with
 * the caller's buffer held all the while. */

#define PY_SSIZE_T_CLEAN
#include <Python.h>
#include <pythread.h>

#include <stdbool.h>
#include <stddef.h>
#include <stdint.h>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "lib/packtext.h"

/* Below this many input bytes the work is shorter than letting the GIL go and taking it back. */
#define RELEASE_GIL_AT ((size_t)64 * 1024)
/* Output room a stream is given beyond the bound of its input, for what it held from earlier
 * input, and the least it grows by. */
#define SLACK ((size_t)1024)

static const char str_hint[] =
    "packtext works on bytes; encode the text first, e.g. text.encode('latin-1')";

/* What the module holds, one for each import of it (each interpreter's): nothing is global, so
 * that it runs without the GIL where Python has none, and in subinterpreters. */
typedef struct {
  PyObject* counts_type; /* packtext.Counts, a named tuple */
} ModuleState;

static PyObject* raise_status(int status) {
  PyObject* type = status == PACKTEXT_ERROR_MEMORY ? PyExc_MemoryError : PyExc_ValueError;
  PyErr_Format(type, "%s (packtext status %d)", packtext_status_text(status), status);
  return NULL;
}

static int get_input(PyObject* obj, Py_buffer* view) {
  if (PyUnicode_Check(obj)) {
    PyErr_SetString(PyExc_TypeError, str_hint);
    return -1;
  }
  return PyObject_GetBuffer(obj, view, PyBUF_SIMPLE);
}

static PyObject* make_counts(const ModuleState* state, const packtext_counts* c) {
  return PyObject_CallFunction(state->counts_type, "KKKOO", (unsigned long long)c->lines,
                               (unsigned long long)c->cut_lines,
                               (unsigned long long)c->first_cut_line, c->exact ? Py_True : Py_False,
                               c->ended_by_ctrl_z ? Py_True : Py_False);
}

/* The notes of the stream's text, kind by kind (1 to 7), as a tuple of (count, first_line,
 * text) with the text in the library's words for a text of that name: None for "the text", or
 * a str, bytes or path as a file name is (a str's surrogates standing for the bytes of a name
 * that is not UTF-8, as os.fsdecode makes them). */
static PyObject* make_notes(const packtext_stream* stream, PyObject* name) {
  PyObject* name_bytes = NULL;
  if (name != NULL && name != Py_None && !PyUnicode_FSConverter(name, &name_bytes)) return NULL;
  const char* shown = name_bytes != NULL ? PyBytes_AS_STRING(name_bytes) : NULL;
  PyObject* notes = PyTuple_New(PACKTEXT_NOTE_UTF16_MARK);
  for (int kind = 1; notes != NULL && kind <= PACKTEXT_NOTE_UTF16_MARK; ++kind) {
    uint64_t count = 0;
    uint64_t first_line = 0;
    char small[512];
    char* text = small;
    packtext_stream_note(stream, kind, &count, &first_line);
    int n = packtext_stream_note_text(stream, kind, shown, text, sizeof small);
    if (n >= (int)sizeof small) { /* a long name */
      text = PyMem_Malloc((size_t)n + 1);
      if (text == NULL) {
        Py_CLEAR(notes);
        PyErr_NoMemory();
        break;
      }
      n = packtext_stream_note_text(stream, kind, shown, text, (size_t)n + 1);
    }
    PyObject* note =
        Py_BuildValue("(KKN)", (unsigned long long)count, (unsigned long long)first_line,
                      PyUnicode_DecodeUTF8(text, n < 0 ? 0 : n, "surrogateescape"));
    if (text != small) PyMem_Free(text);
    if (note == NULL) {
      Py_CLEAR(notes);
      break;
    }
    PyTuple_SET_ITEM(notes, kind - 1, note);
  }
  Py_XDECREF(name_bytes);
  return notes;
}

static int line_ends_of(int lf) {
  return lf ? PACKTEXT_LF : PACKTEXT_CRLF;
}

/* Room for all the output of size input bytes, the library's bound; 0 when that does not fit
 * in a bytes object. */
static size_t output_bound(packtext_direction direction, size_t size) {
  const size_t bound =
      direction == PACKTEXT_PACK ? packtext_pack_bound(size) : packtext_unpack_bound(size);
  return bound > (size_t)PY_SSIZE_T_MAX ? 0 : bound;
}

/* The room a call's bytes object starts with: what prose takes (packed, a little less than
 * the text; unpacked, a quarter more), with a margin, not the bound of 2 and 4 times the input,
 * which the output is grown to only when it needs it. The bound of a large text is past
 * glibc's largest mmap threshold (32 MiB), so every call would get fresh pages from the
 * kernel, and first writes to them cost as much as unpacking does; a buffer near the size of
 * the result is one that the allocator gives again from what the last call freed. */
static size_t first_room(packtext_direction direction, size_t size) {
  const size_t bound = output_bound(direction, size);
  const size_t margin = direction == PACKTEXT_PACK ? size / 8 : size / 2;
  const size_t room = size + margin + SLACK;
  return bound == 0 ? 0 : room < bound ? room : bound;
}

/* Asks for huge pages under a large output buffer, which may be fresh memory: the kernel then
 * maps it 2 MiB at a time, not 4 KiB, and a text is written 20 to 40% faster. A hint only,
 * where the kernel takes it. */
static void advise_huge_pages(char* buffer, size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const uintptr_t huge = (uintptr_t)2 << 20;
  if (size < 4 * huge) return;
  const uintptr_t start = ((uintptr_t)buffer + huge - 1) & ~(huge - 1);
  const uintptr_t end = ((uintptr_t)buffer + size) & ~(huge - 1);
  if (end > start) madvise((void*)start, end - start, MADV_HUGEPAGE);
#else
  (void)buffer;
  (void)size;
#endif
}

static int run_once(packtext_stream* stream, packtext_out* out, packtext_in* in, int mode,
                    bool release_gil) {
  if (!release_gil) return packtext_stream_run(stream, out, in, mode);
  PyThreadState* saved = PyEval_SaveThread();
  const int status = packtext_stream_run(stream, out, in, mode);
  PyEval_RestoreThread(saved);
  return status;
}

/* Runs stream over size bytes of src with mode into a new bytes object, growing it while the
 * stream has more to give. With the GIL let go around each run when release_gil. */
static PyObject* run_stream(packtext_stream* stream, const void* src, size_t size, int mode,
                            packtext_direction direction, bool release_gil) {
  size_t room = first_room(direction, size);
  if (room == 0) return PyErr_NoMemory();
  room = room < (size_t)PY_SSIZE_T_MAX - SLACK ? room + SLACK : (size_t)PY_SSIZE_T_MAX;
  PyObject* out = PyBytes_FromStringAndSize(NULL, (Py_ssize_t)room);
  if (out == NULL) return NULL;
  advise_huge_pages(PyBytes_AS_STRING(out), room);
  packtext_in in = {src, size, 0};
  packtext_out dst = {PyBytes_AS_STRING(out), room, 0};
  for (;;) {
    const size_t in_before = in.pos;
    const size_t out_before = dst.pos;
    const int status = run_once(stream, &dst, &in, mode, release_gil);
    if (status < 0) {
      Py_DECREF(out);
      return raise_status(status);
    }
    /* A signal that came while the GIL was let go (Ctrl-C) is raised here, before the output
     * is given, so that the stream that took the input can be marked broken: the output of the
     * call would otherwise be dropped on the way back. */
    if (release_gil && PyErr_CheckSignals() < 0) {
      Py_DECREF(out);
      return NULL;
    }
    if (status == PACKTEXT_OK && in.pos == in.size) break;
    if (status == PACKTEXT_OK && in.pos == in_before && dst.pos == out_before) {
      Py_DECREF(out);
      PyErr_SetString(PyExc_RuntimeError, "packtext stream took no input and gave no output");
      return NULL;
    }
    if (status == PACKTEXT_MORE_OUTPUT) {
      const size_t growth = dst.size / 2 > SLACK ? dst.size / 2 : SLACK;
      const size_t grown = dst.size + growth;
      if (grown > (size_t)PY_SSIZE_T_MAX || _PyBytes_Resize(&out, (Py_ssize_t)grown) < 0) {
        Py_XDECREF(out);
        return PyErr_NoMemory();
      }
      dst.dst = PyBytes_AS_STRING(out);
      dst.size = grown;
    }
  }
  if (_PyBytes_Resize(&out, (Py_ssize_t)dst.pos) < 0) return NULL;
  return out;
}

/* A whole text packed or unpacked with the line ends, through a stream: (bytes, Counts, notes)
 * with the notes' words for a text of that name. */
static PyObject* whole_text(const ModuleState* state, PyObject* data, packtext_direction direction,
                            int lf, PyObject* name) {
  Py_buffer view;
  if (get_input(data, &view) < 0) return NULL;
  const size_t size = (size_t)view.len;
  packtext_stream* stream = packtext_stream_create(direction);
  if (stream == NULL) {
    PyBuffer_Release(&view);
    return PyErr_NoMemory();
  }
  packtext_stream_set(stream, PACKTEXT_LINE_ENDS, line_ends_of(lf));
  PyObject* out =
      run_stream(stream, view.buf, size, PACKTEXT_END, direction, size >= RELEASE_GIL_AT);
  PyBuffer_Release(&view);
  PyObject* result = NULL;
  if (out != NULL) {
    packtext_counts counts = {0};
    packtext_stream_counts(stream, &counts);
    result = Py_BuildValue("(ONN)", out, make_counts(state, &counts), make_notes(stream, name));
    Py_DECREF(out);
  }
  packtext_stream_free(stream);
  return result;
}

static PyObject* py_convert(PyObject* module, PyObject* args, PyObject* kwargs) {
  static char* keywords[] = {"data", "unpack", "lf", "name", NULL};
  PyObject* data = NULL;
  int unpack = 0;
  int lf = 0;
  PyObject* name = NULL;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|$ppO:convert", keywords, &data, &unpack, &lf,
                                   &name)) {
    return NULL;
  }
  return whole_text(PyModule_GetState(module), data, unpack ? PACKTEXT_UNPACK : PACKTEXT_PACK, lf,
                    name);
}

/* Packer and Unpacker: one stream each, used by one thread at a time; a lock keeps a second
 * thread waiting while the first has let the GIL go. */
typedef struct {
  PyObject ob_base;
  packtext_stream* stream;
  PyThread_type_lock lock;
  packtext_direction direction;
  bool finished; /* finish() gave the end of the text */
  bool broken;   /* a call failed part way: what the stream gave then is lost */
} StreamObject;

static const char* type_name(const StreamObject* self) {
  return self->direction == PACKTEXT_PACK ? "Packer" : "Unpacker";
}

static void take_lock(StreamObject* self) {
  if (!PyThread_acquire_lock(self->lock, NOWAIT_LOCK)) {
    PyThreadState* saved = PyEval_SaveThread();
    PyThread_acquire_lock(self->lock, WAIT_LOCK);
    PyEval_RestoreThread(saved);
  }
}

static PyObject* stream_new_with(PyTypeObject* type, PyObject* args, PyObject* kwargs,
                                 packtext_direction direction) {
  static char* keywords[] = {"lf", NULL};
  int lf = 0;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|$p", keywords, &lf)) return NULL;
  StreamObject* self = (StreamObject*)type->tp_alloc(type, 0);
  if (self == NULL) return NULL;
  self->direction = direction;
  self->lock = PyThread_allocate_lock();
  self->stream = packtext_stream_create(direction);
  if (self->lock == NULL || self->stream == NULL) {
    Py_DECREF(self);
    return PyErr_NoMemory();
  }
  packtext_stream_set(self->stream, PACKTEXT_LINE_ENDS, line_ends_of(lf));
  return (PyObject*)self;
}

static PyObject* packer_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
  return stream_new_with(type, args, kwargs, PACKTEXT_PACK);
}

static PyObject* unpacker_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
  return stream_new_with(type, args, kwargs, PACKTEXT_UNPACK);
}

static void stream_dealloc(PyObject* obj) {
  StreamObject* self = (StreamObject*)obj;
  PyTypeObject* type = Py_TYPE(obj);
  if (self->stream != NULL) packtext_stream_free(self->stream);
  if (self->lock != NULL) PyThread_free_lock(self->lock);
  type->tp_free(obj);
  Py_DECREF(type); /* an instance of a heap type holds its type */
}

/* One run of the stream over data (or over nothing when data is null) with mode. */
static PyObject* stream_run(StreamObject* self, PyObject* data, int mode) {
  Py_buffer view = {0};
  if (data != NULL && get_input(data, &view) < 0) return NULL;
  take_lock(self);
  PyObject* out = NULL;
  if (self->broken) {
    PyErr_Format(PyExc_ValueError, "an earlier call of this %s failed; call reset() to start anew",
                 type_name(self));
  } else if (self->finished) {
    PyErr_Format(PyExc_ValueError, "%s.finish() ended the text; call reset() for a new one",
                 type_name(self));
  } else {
    const size_t size = data != NULL ? (size_t)view.len : 0;
    out = run_stream(self->stream, data != NULL ? view.buf : "", size, mode, self->direction,
                     size >= RELEASE_GIL_AT);
    if (out == NULL) {
      self->broken = true;
    } else if (mode == PACKTEXT_END) {
      self->finished = true;
    }
  }
  PyThread_release_lock(self->lock);
  if (data != NULL) PyBuffer_Release(&view);
  return out;
}

static PyObject* stream_feed(PyObject* self, PyObject* data) {
  return stream_run((StreamObject*)self, data, PACKTEXT_CONTINUE);
}

static PyObject* stream_flush(PyObject* self, PyObject* unused) {
  (void)unused;
  return stream_run((StreamObject*)self, NULL, PACKTEXT_FLUSH);
}

static PyObject* stream_finish(PyObject* self, PyObject* unused) {
  (void)unused;
  return stream_run((StreamObject*)self, NULL, PACKTEXT_END);
}

static PyObject* stream_reset(PyObject* obj, PyObject* unused) {
  (void)unused;
  StreamObject* self = (StreamObject*)obj;
  take_lock(self);
  packtext_stream_reset(self->stream);
  self->finished = false;
  self->broken = false;
  PyThread_release_lock(self->lock);
  Py_RETURN_NONE;
}

static PyObject* stream_counts(PyObject* obj, void* closure) {
  (void)closure;
  StreamObject* self = (StreamObject*)obj;
  packtext_counts counts = {0};
  take_lock(self);
  const int status = packtext_stream_counts(self->stream, &counts);
  PyThread_release_lock(self->lock);
  if (status < 0) return raise_status(status);
  return make_counts(PyType_GetModuleState(Py_TYPE(obj)), &counts);
}

static PyObject* stream_notes(PyObject* obj, PyObject* args, PyObject* kwargs) {
  static char* keywords[] = {"name", NULL};
  PyObject* name = NULL;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|O:notes", keywords, &name)) return NULL;
  StreamObject* self = (StreamObject*)obj;
  take_lock(self);
  PyObject* notes = make_notes(self->stream, name);
  PyThread_release_lock(self->lock);
  return notes;
}

static PyObject* stream_finished(PyObject* obj, void* closure) {
  (void)closure;
  StreamObject* self = (StreamObject*)obj;
  /* Without the GIL, a read beside another thread's finish() would be a data race. */
  take_lock(self);
  const bool finished = self->finished;
  PyThread_release_lock(self->lock);
  return PyBool_FromLong(finished);
}

static PyMethodDef packer_methods[] = {
    {"feed", stream_feed, METH_O,
     "feed($self, data, /)\n--\n\nTakes the next piece of the text and gives the packed bytes "
     "of the lines converted so far; a line not yet ended, and up to STREAM_IN_SIZE bytes of "
     "whole lines, may be held for a later call (flush() gives the whole lines)."},
    {"flush", stream_flush, METH_NOARGS,
     "flush($self, /)\n--\n\nGives the packed bytes of every whole line fed so far."},
    {"finish", stream_finish, METH_NOARGS,
     "finish($self, /)\n--\n\nEnds the text (a last line without a line end is a line) and "
     "gives the rest of its packed bytes. feed() then raises ValueError until reset()."},
    {"reset", stream_reset, METH_NOARGS,
     "reset($self, /)\n--\n\nReady for a new text, as if just made, with the same line ends."},
    {"notes", (PyCFunction)(void (*)(void))stream_notes, METH_VARARGS | METH_KEYWORDS,
     "notes($self, /, name='the text')\n--\n\nThe notes of the text so far: for each kind, "
     "(count, first_line, words)."},
    {NULL, NULL, 0, NULL}};

static PyMethodDef unpacker_methods[] = {
    {"feed", stream_feed, METH_O,
     "feed($self, data, /)\n--\n\nTakes the next piece of the packed text and gives the "
     "unpacked bytes of the lines converted so far; a line not yet ended, and up to "
     "STREAM_IN_SIZE bytes of whole lines, may be held for a later call (flush() gives the "
     "whole lines)."},
    {"flush", stream_flush, METH_NOARGS,
     "flush($self, /)\n--\n\nGives the unpacked bytes of every whole line fed so far."},
    {"finish", stream_finish, METH_NOARGS,
     "finish($self, /)\n--\n\nEnds the packed text and gives the rest of the unpacked bytes. "
     "feed() then raises ValueError until reset()."},
    {"reset", stream_reset, METH_NOARGS,
     "reset($self, /)\n--\n\nReady for a new text, as if just made, with the same line ends."},
    {"notes", (PyCFunction)(void (*)(void))stream_notes, METH_VARARGS | METH_KEYWORDS,
     "notes($self, /, name='the text')\n--\n\nThe notes of the text so far: for each kind, "
     "(count, first_line, words)."},
    {NULL, NULL, 0, NULL}};

static PyGetSetDef stream_getset[] = {
    {"counts", stream_counts, NULL,
     "The counts of the text so far, as Counts; final after finish().", NULL},
    {"finished", stream_finished, NULL, "Whether finish() has ended the text.", NULL},
    {NULL, NULL, NULL, NULL, NULL}};

static const char packer_doc[] =
    "Packer()\n--\n\nPacks a text given in pieces of any size: feed() each piece, then "
    "finish(). The bytes are those of pack() on the whole text, however it is cut.";

static const char unpacker_doc[] =
    "Unpacker()\n--\n\nUnpacks a packed text given in pieces of any size: feed() each "
    "piece, then finish(). The bytes are those of unpack() on the whole text, however "
    "it is cut.";

/* The C API takes the functions of its slots as void *, which ISO C does not convert to. */
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#endif
static PyType_Slot packer_slots[] = {
    {Py_tp_dealloc, (void*)stream_dealloc}, {Py_tp_doc, (void*)packer_doc},
    {Py_tp_methods, packer_methods},        {Py_tp_getset, stream_getset},
    {Py_tp_new, (void*)packer_new},         {0, NULL}};

static PyType_Slot unpacker_slots[] = {
    {Py_tp_dealloc, (void*)stream_dealloc}, {Py_tp_doc, (void*)unpacker_doc},
    {Py_tp_methods, unpacker_methods},      {Py_tp_getset, stream_getset},
    {Py_tp_new, (void*)unpacker_new},       {0, NULL}};

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

/* Heap types, made by each import from these, so that no type is shared between
 * interpreters and each finds its module's state; as fixed as the built-in types are. */
#if defined(Py_TPFLAGS_IMMUTABLETYPE)
#define TYPE_FLAGS (Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE)
#else
#define TYPE_FLAGS Py_TPFLAGS_DEFAULT
#endif
static PyType_Spec packer_type_def = {"packtext.Packer", sizeof(StreamObject), 0, TYPE_FLAGS,
                                      packer_slots};
static PyType_Spec unpacker_type_def = {"packtext.Unpacker", sizeof(StreamObject), 0, TYPE_FLAGS,
                                        unpacker_slots};

static PyMethodDef module_methods[] = {
    {"convert", (PyCFunction)(void (*)(void))py_convert, METH_VARARGS | METH_KEYWORDS,
     "convert(data, *, unpack=False, lf=False, name='the text')\n--\n\nPacks (or unpacks) a "
     "whole text with CR LF or LF line ends: (bytes, Counts, notes), the notes a tuple of "
     "(count, first_line, words) for each kind, in the programs' words for a text of that "
     "name."},
    {NULL, NULL, 0, NULL}};

static PyObject* make_counts_type(void) {
  PyObject* collections = PyImport_ImportModule("collections");
  if (collections == NULL) return NULL;
  PyObject* type = PyObject_CallMethod(collections, "namedtuple", "ss", "Counts",
                                       "lines cut_lines first_cut_line exact ended_by_ctrl_z");
  Py_DECREF(collections);
  if (type == NULL) return NULL;
  PyObject* module_name = PyUnicode_FromString("packtext");
  if (module_name == NULL || PyObject_SetAttrString(type, "__module__", module_name) < 0) {
    Py_XDECREF(module_name);
    Py_DECREF(type);
    return NULL;
  }
  Py_DECREF(module_name);
  return type;
}

static int add_object(PyObject* module, const char* name, PyObject* object) {
  Py_INCREF(object);
  if (PyModule_AddObject(module, name, object) < 0) {
    Py_DECREF(object);
    return -1;
  }
  return 0;
}

static int add_type(PyObject* module, const char* name, PyType_Spec* type_def) {
  PyObject* type = PyType_FromModuleAndSpec(module, type_def, NULL);
  if (type == NULL) return -1;
  const int status = add_object(module, name, type);
  Py_DECREF(type);
  return status;
}

static int module_exec(PyObject* module) {
  ModuleState* state = PyModule_GetState(module);
  state->counts_type = make_counts_type();
  if (state->counts_type == NULL) return -1;
  PyObject* version = Py_BuildValue("(iii)", PACKTEXT_VERSION_MAJOR, PACKTEXT_VERSION_MINOR,
                                    PACKTEXT_VERSION_PATCH);
  const bool added =
      add_type(module, "Packer", &packer_type_def) == 0 &&
      add_type(module, "Unpacker", &unpacker_type_def) == 0 &&
      add_object(module, "Counts", state->counts_type) == 0 && version != NULL &&
      add_object(module, "library_version", version) == 0 &&
      PyModule_AddIntConstant(module, "STREAM_IN_SIZE", (long)packtext_stream_in_size()) == 0 &&
      PyModule_AddIntConstant(module, "STREAM_OUT_SIZE", (long)packtext_stream_out_size()) == 0;
  Py_XDECREF(version);
  return added ? 0 : -1;
}

static int module_traverse(PyObject* module, visitproc visit, void* arg) {
  ModuleState* state = PyModule_GetState(module);
  Py_VISIT(state->counts_type);
  return 0;
}

static int module_clear(PyObject* module) {
  ModuleState* state = PyModule_GetState(module);
  Py_CLEAR(state->counts_type);
  return 0;
}

static void module_free(void* module) {
  module_clear((PyObject*)module);
}

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#endif
static PyModuleDef_Slot module_slots[] = {
    {Py_mod_exec, (void*)module_exec},
#if PY_VERSION_HEX >= 0x030C0000
    {Py_mod_multiple_interpreters, Py_MOD_PER_INTERPRETER_GIL_SUPPORTED},
#endif
#ifdef Py_GIL_DISABLED
    /* Each stream has a lock of its own, and whole texts share nothing. */
    {Py_mod_gil, Py_MOD_GIL_NOT_USED},
#endif
    {0, NULL}};

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

static PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT,
    .m_name = "packtext._packtext",
    .m_doc = "The C part of packtext: the library packtext on the CPython C API.",
    .m_size = sizeof(ModuleState),
    .m_methods = module_methods,
    .m_slots = module_slots,
    .m_traverse = module_traverse,
    .m_clear = module_clear,
    .m_free = module_free,
};

PyMODINIT_FUNC PyInit__packtext(void) {
  return PyModuleDef_Init(&module_def);
}
