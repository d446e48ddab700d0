# Fish completion of packtext and of its companions unpacktext and packtextcat: the options,
# and file names, only those that end in the suffix (.w, or -S's) where the command unpacks,
# tests or lists. Fish loads it by the command's name from share/fish/vendor_completions.d,
# where unpacktext.fish and packtextcat.fish are links to it.

# The suffix that the words before the cursor give, .w unless -S names another.
function __packtext_suffix
    set -l words (commandline -opc)
    set -l suffix .w
    set -l next 0
    for word in $words[2..-1]
        if test $next = 1
            set suffix $word
            set next 0
            continue
        end
        switch $word
            case --
                break
            case '--suffix=*'
                set suffix (string replace -- --suffix= '' $word)
            case --suffix
                set next 1
            case '--*'
            case '-*'
                # -S among short options run together takes the rest of the word, or the
                # next word.
                if string match -qr -- '^-[^-STo]*S$' $word
                    set next 1
                else if string match -qr -- '^-[^-STo]*S' $word
                    set suffix (string replace -r -- '^-[^-STo]*S' '' $word)
                end
        end
    end
    echo -- $suffix
end

# Whether the command unpacks, tests or lists: then it takes packed files.
function __packtext_takes_packed
    set -l words (commandline -opc)
    switch (string replace -r -- '.*/' '' $words[1])
        case unpacktext packtextcat
            return 0
    end
    for word in $words[2..-1]
        switch $word
            case --
                return 1
            case --unpack --decompress --uncompress --test --list
                return 0
        end
        # -d, -t or -l among short options run together, before any -S, -T or -o, whose
        # value is the rest of the word.
        if string match -qr -- '^-[^-STo]*[dtl]' $word
            return 0
        end
    end
    return 1
end

# The files that end in the suffix, and the folders, for the word at the cursor.
function __packtext_packed_files
    set -l suffix (string escape --style=regex -- (__packtext_suffix))
    set -l files (complete -C "__fish_command_without_completions "(commandline -ct))
    string match -r -- "^.*(?:$suffix|/)\$" $files
end

for name in packtext unpacktext packtextcat
    complete -c $name -n __packtext_takes_packed -f \
        -a '(__packtext_packed_files)'
    complete -c $name -s d -l unpack -d 'unpack FILE.w into FILE'
    complete -c $name -s c -l stdout -d 'write to standard output, keeping every file'
    complete -c $name -s o -l output -r -F -d 'name the output of a single input'
    complete -c $name -s k -l keep -d 'keep the input (the default)'
    complete -c $name -l rm -d 'remove the input once its output is whole'
    complete -c $name -s f -l force -d 'overwrite outputs, read links, write packed data to a terminal'
    complete -c $name -s t -l test -d 'check that packed files are whole and unpack without a cut'
    complete -c $name -s l -l list -d 'list packed files: sizes, ratio, lines and notes'
    complete -c $name -s r -l recursive -d 'go into folders'
    complete -c $name -s S -l suffix -x -a .w -d 'use SUF instead of .w'
    complete -c $name -s T -l threads -x -a '0 1 2 4 8 16' -d 'use N threads, 0 for every core'
    complete -c $name -l lf -d 'the text has LF line ends'
    complete -c $name -l crlf -d 'the text has CR LF line ends, as on DOS'
    complete -c $name -l allow-loss -d 'write a file even if its text would not come back byte for byte'
    complete -c $name -s q -l quiet -d 'say nothing but errors'
    complete -c $name -s v -l verbose -d 'say what each file came to'
    complete -c $name -s h -l help -d 'print the help and exit'
    complete -c $name -s V -l version -d 'print the version and exit'
end
