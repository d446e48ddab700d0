"""python -m packtext: packs FILE into FILE.w, or with -d unpacks FILE.w into FILE, as python -m
gzip does for gzip files, by the rules of the command packtext.

A file whose text would not come back byte for byte is not written unless --allow-loss; each
output is written into a new hidden file beside it and put in place only when whole, never over
an existing file unless -f. What it says goes to standard error, each line starting
"packtext: ", the notes in the library's words. Exit status: 0 when all went well, 1 after an
error, 2 after a warning.
"""

import argparse
import errno
import os
import stat
import sys

import packtext

SUFFIX = ".w"
STATUS_ERROR = 1
STATUS_WARNING = 2


class Refused(Exception):
    """A file left as it is; the words say why."""


class Run:
    """What the run has said on standard error, and the status it calls for."""

    def __init__(self):
        self.status = 0

    @staticmethod
    def say(words):
        sys.stderr.write(f"packtext: {words}\n")
        sys.stderr.flush()

    def error(self, words):
        self.say(words)
        self.status = STATUS_ERROR

    def warning(self, words):
        self.say(words)
        if self.status == 0:
            self.status = STATUS_WARNING


class Parser(argparse.ArgumentParser):
    def error(self, message):
        Run.say(message)
        Run.say(f"{self.prog} --help lists the options")
        sys.exit(STATUS_ERROR)


def read_command_line(argv):
    parser = Parser(
        prog="python -m packtext",
        allow_abbrev=False,
        description="Pack English text files into FILE.w with a fixed phrase dictionary, or "
        "unpack them. With no FILE, or when FILE is -, read standard input and write standard "
        "output.",
        epilog="Exit status: 0 when all went well, 1 after an error, 2 after a warning.",
    )
    parser.add_argument("-d", "--unpack", action="store_true", help="unpack FILE.w into FILE")
    parser.add_argument("-c", "--stdout", action="store_true", help="write to standard output")
    parser.add_argument(
        "-f", "--force", action="store_true",
        help="overwrite outputs, write packed data to a terminal",
    )
    ends = parser.add_mutually_exclusive_group()
    ends.add_argument(
        "--lf", dest="lf", action="store_const", const=True,
        help="the text has LF line ends (the default but on Windows)",
    )
    ends.add_argument(
        "--crlf", dest="lf", action="store_const", const=False,
        help="the text has CR LF line ends, as on DOS (the default on Windows)",
    )
    parser.add_argument(
        "--allow-loss", action="store_true",
        help="write a file even if its text would not come back byte for byte",
    )
    parser.add_argument(
        "files", nargs="*", metavar="FILE",
        help="a text, or with -d a packed text; - for standard input",
    )
    options = parser.parse_args(argv)
    if options.lf is None:
        options.lf = os.name != "nt"
    return options


def trouble(error):
    """An OSError in the host's words: "No such file or directory"."""
    return error.strerror or str(error)


def convert(options, source, target, name, output_name):
    """Streams the text of source through a Packer or an Unpacker into target; the stream."""
    if options.unpack:
        stream = packtext.Unpacker(lf=options.lf)
    else:
        stream = packtext.Packer(lf=options.lf, exact=False)
    while True:
        try:
            piece = source.read1(packtext.READ_SIZE)
        except OSError as e:
            raise Refused(f"{name}: cannot read: {trouble(e)}") from None
        done = stream.feed(piece) if piece else stream.finish()
        try:
            target.write(done)
            if not piece:
                target.flush()
        except OSError as e:
            raise Refused(f"{output_name}: cannot write: {trouble(e)}") from None
        if not piece:
            return stream


def say_notes(run, options, stream, notes, name, as_errors):
    """The notes of a text, as the command packtext says them."""
    say = run.error if as_errors else run.warning
    for kind in packtext._LOSSES:
        note = getattr(notes, kind)
        # Unpacking writes every line with its line end, and a Ctrl-Z that ends a packed text
        # alone loses nothing.
        if options.unpack and kind == "unended_last_line":
            continue
        if options.unpack and kind == "ctrl_z" and not note.count:
            continue
        if note.words:
            say(note.words)
    if options.unpack:
        return
    if not options.lf and notes.lf_in_line.count and not stream.counts.exact:
        say(f"{name} seems to have LF line ends; --lf reads them")
    ended = stream.counts.lines - (1 if notes.unended_last_line.count else 0)
    if options.lf and 0 < notes.line_end_changed.count == ended:
        say(f"{name} has CR LF or CR line ends; --crlf keeps CR LF")
    if notes.utf16_mark.words:
        run.warning(notes.utf16_mark.words)


def output_name(options, name, input_stat):
    """The output's name for the input, once it is known that it may be written."""
    if not options.unpack:
        output = name + SUFFIX
    elif len(name) > len(SUFFIX) and name.endswith(SUFFIX):
        output = name[: -len(SUFFIX)]
    else:
        raise Refused(f"{name} does not end in {SUFFIX}; -c writes it to standard output")
    try:
        there = os.stat(output)
    except FileNotFoundError:
        if os.path.islink(output) and not options.force:
            raise Refused(f"{output} is a link to nothing; -f replaces it") from None
        return output
    except OSError as e:
        raise Refused(f"{output}: {trouble(e)}") from None
    if os.path.samestat(there, input_stat):
        raise Refused(f"{output} is {name} by another name")
    if stat.S_ISDIR(there.st_mode):
        raise Refused(f"{output} is a folder")
    if not options.force:
        raise Refused(f"{output} already exists; -f overwrites it")
    return output


class NewFile:
    """A new hidden file beside output, ".NAME.<pid>", made by make() in a with block, which
    removes it at its end (Ctrl-C too) unless place() gave it the output's name."""

    def __init__(self, output):
        self.output = output
        self.name = None
        self.file = None

    def make(self):
        folder, base = os.path.split(self.output)
        flags = os.O_WRONLY | os.O_CREAT | os.O_EXCL | getattr(os, "O_BINARY", 0)
        for attempt in range(100):
            # Named before it is made, so that Ctrl-C in between finds it.
            hidden = f".{base}.{os.getpid()}" + (f".{attempt}" if attempt else "")
            self.name = os.path.join(folder, hidden)
            try:
                self.file = open(os.open(self.name, flags, 0o666), "wb")
                return self.file
            except OSError as e:
                self.name, error = None, e
                if not isinstance(e, FileExistsError):
                    break
        raise Refused(f"cannot make a new file beside {self.output}: {trouble(error)}")

    def __enter__(self):
        return self

    def __exit__(self, *_):
        if self.file is not None:
            self.file.close()
        if self.name is not None:
            try:
                os.unlink(self.name)
            except OSError:
                pass

    def place(self, replace):
        """Gives the file the output's name; without replace, never over a file there."""
        self.file.close()
        try:
            if replace:
                os.replace(self.name, self.output)
            elif os.name == "nt":
                os.rename(self.name, self.output)  # refuses a name that is taken
            else:
                link_into_place(self.name, self.output)
        except FileExistsError:
            raise Refused(f"{self.output} already exists; -f overwrites it") from None
        except OSError as e:
            raise Refused(f"{self.output}: {trouble(e)}") from None
        self.name = None


def link_into_place(made, output):
    try:
        os.link(made, output)  # fails where the name is taken
    except OSError as e:
        if e.errno not in (errno.EPERM, errno.EXDEV, errno.ENOSYS, errno.EOPNOTSUPP):
            raise
        # A file system without links: a look first.
        if os.path.lexists(output):
            raise FileExistsError(errno.EEXIST, os.strerror(errno.EEXIST), output) from None
        os.rename(made, output)
    else:
        os.unlink(made)


def refused_words(options, name, to_file):
    if not to_file:
        return f"{name} will not come back byte for byte; --allow-loss accepts that"
    done, verb = ("unpacked", "unpacks") if options.unpack else ("packed", "packs")
    return (
        f"{name} is not {done}, as it would not come back byte for byte; "
        f"--allow-loss {verb} it all the same"
    )


def check(run, options, stream, name, to_file):
    """Says the notes of the text; refuses it unless it comes back whole or loss is allowed."""
    notes = stream.notes_naming(name)
    # Unpacking, the bytes after a Ctrl-Z are lost.
    whole = stream.counts.exact and not (options.unpack and notes.ctrl_z.count)
    if not whole and not options.allow_loss:
        say_notes(run, options, stream, notes, name, True)
        raise Refused(refused_words(options, name, to_file))
    say_notes(run, options, stream, notes, name, False)


def to_standard_output(run, options, source, name):
    stream = convert(options, source, sys.stdout.buffer, name, "standard output")
    check(run, options, stream, name, False)


def to_file(run, options, source, name):
    if not options.unpack and len(name) > len(SUFFIX) and name.endswith(SUFFIX):
        if not options.force:
            run.warning(f"{name} already ends in {SUFFIX}; -f packs it all the same")
            return
    input_stat = os.fstat(source.fileno())
    output = output_name(options, name, input_stat)
    with NewFile(output) as made:
        stream = convert(options, source, made.make(), name, output)
        made.file.close()
        check(run, options, stream, name, True)
        try:
            os.chmod(made.name, stat.S_IMODE(input_stat.st_mode))
            os.utime(made.name, ns=(input_stat.st_atime_ns, input_stat.st_mtime_ns))
        except OSError as e:
            run.warning(f"{output} could not take the mode and time of {name}: {trouble(e)}")
        made.place(options.force)


def run_file(run, options, name):
    """Packs or unpacks one input, "-" for standard input."""
    if name == "-":
        if options.unpack and not options.force and sys.stdin.isatty():
            raise Refused("will not read packed data from a terminal; -f reads it")
        to_standard_output(run, options, sys.stdin.buffer, "standard input")
        return
    if os.path.isdir(name):
        run.warning(f"{name} is a folder")
        return
    try:
        source = open(name, "rb")
    except OSError as e:
        raise Refused(f"{name}: {trouble(e)}") from None
    with source:
        if options.stdout:
            to_standard_output(run, options, source, name)
        else:
            to_file(run, options, source, name)


def main(argv=None):
    options = read_command_line(argv)
    files = options.files or ["-"]
    run = Run()
    to_stdout = options.stdout or "-" in files
    if not options.unpack and to_stdout and not options.force and sys.stdout.isatty():
        Run.say(
            "will not write packed data to a terminal; -f writes it, or send it to a file: "
            "packtext < FILE > FILE.w"
        )
        return STATUS_ERROR
    try:
        for name in files:
            try:
                run_file(run, options, name)
            except Refused as refused:
                run.error(str(refused))
    except KeyboardInterrupt:
        return 130  # the new file of the file at hand is gone
    try:
        sys.stdout.flush()
    except OSError:
        # Said already, by the write that failed; nothing more is to go there at exit.
        os.dup2(os.open(os.devnull, os.O_WRONLY), sys.stdout.fileno())
    return run.status


if __name__ == "__main__":
    sys.exit(main())
