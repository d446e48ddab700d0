# Sourced by the bench scripts, which set bench_name and bench_dir and define die(): the
# Debian packages they need, the texts made from Debian's linux-doc-6.1 (built once, cached
# in the build folder) and the process timer.

doc_root=/usr/share/doc/linux-doc-6.1

# get_packages INSTALL PACKAGE...: with INSTALL 1, installs the Debian packages named, as
# root; with 0, names them and how to get them, and stops.
get_packages() {
    local install=$1
    shift
    (($#)) || return 0
    local get="apt-get install --no-install-recommends $*"
    if ((!install)); then
        [[ " $* " != *" linux-doc-6.1 "* ]] ||
            echo "$bench_name: $doc_root is missing: linux-doc-6.1 gives the standard corpus; a FILE of your own needs none" >&2
        die "missing the Debian packages $*; as root: $get, or rerun this with --install"
    fi
    [[ $(id -u) -eq 0 ]] || die "--install needs root; as root: $get"
    # A dry run first: what would be upgraded (an "Inst" of a package with its old version
    # in brackets) stops the install.
    local upgrades
    upgrades=$(apt-get install -s --no-install-recommends "$@" |
        sed -n 's/^Inst \([^ ]*\) \[.*/\1/p' | tr '\n' ' ')
    [[ -z "$upgrades" ]] || die "installing $* would upgrade ${upgrades% }; do it yourself if you want that: $get"
    echo "Installing $* ..." >&2
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$@" >&2 ||
        die "could not install $* (the package lists may be out of date: apt-get update)"
}

# doc_dir: prints the Documentation folder of linux-doc-6.1, or stops.
doc_dir() {
    local dir
    dir=$(find "$doc_root" -type d -name Documentation -print | LC_ALL=C sort | head -n 1)
    [[ -n "$dir" ]] || die "no Documentation folder under $doc_root"
    [[ -n $(find "$dir" -type f -name '*.rst.gz' -print -quit) ]] || die "no *.rst.gz files under $dir"
    echo "$dir"
}

# make_corpus FILE: unless FILE is there, writes into it every Documentation/**/*.rst.gz,
# decompressed and concatenated in C-locale path order, LF turned into CR LF.
make_corpus() {
    [[ -s "$1" ]] && return
    local dir
    dir=$(doc_dir)
    echo "Building the corpus from $(find "$dir" -type f -name '*.rst.gz' | wc -l) files under $dir ..." >&2
    mkdir -p "$(dirname "$1")"
    find "$dir" -type f -name '*.rst.gz' -print0 | LC_ALL=C sort -z |
        xargs -0 gzip -dc | sed 's/$/\r/' >"$1.tmp"
    mv "$1.tmp" "$1"
}

# make_tree FOLDER: unless FOLDER is there, makes it a copy of the Documentation folder with
# each *.rst.gz decompressed to its *.rst, LF line ends as they come, and nothing else.
make_tree() {
    [[ -d "$1" ]] && return
    local dir file
    dir=$(doc_dir)
    echo "Building the tree of $dir ..." >&2
    rm -rf "$1.tmp"
    (cd "$dir" && find . -type f -name '*.rst.gz' -print0) | while IFS= read -r -d '' file; do
        mkdir -p "$1.tmp/${file%/*}"
        gzip -dc "$dir/$file" >"$1.tmp/${file%.gz}"
    done
    mv "$1.tmp" "$1"
}

# make_copies FILE N TEXT: unless FILE is there, writes into it N copies of TEXT, one after
# another.
make_copies() {
    [[ -s "$1" ]] && return
    echo "Building $1 from $2 copies of $3 ..." >&2
    local i
    for ((i = 0; i < $2; ++i)); do cat "$3"; done >"$1.tmp"
    mv "$1.tmp" "$1"
}

# build_timer FOLDER: builds process_timer.c into FOLDER and sets timer to its path, or to
# "" when there is no C compiler.
build_timer() {
    local cc
    timer=""
    for cc in "${CC:-cc}" gcc clang; do
        command -v "$cc" >/dev/null 2>&1 || continue
        if "$cc" -O2 -static -o "$1/timer" "$bench_dir/process_timer.c" 2>/dev/null ||
            "$cc" -O2 -o "$1/timer" "$bench_dir/process_timer.c" 2>/dev/null; then
            timer="$1/timer"
            return
        fi
    done
}
