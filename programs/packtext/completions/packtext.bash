# Bash completion of packtext and of its companions unpacktext and packtextcat: the options,
# and file names, only those that end in the suffix (.w, or -S's) where the command unpacks,
# tests or lists, and the others where it packs. Folders are offered always, for -r and for
# the way to a file. It needs nothing of the bash-completion package, which loads it by the
# command's name from share/bash-completion/completions.

_packtext() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=
  ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
  # Bash cuts --suffix=.pk into three words where COMP_WORDBREAKS holds "=", as it does
  # unless bash-completion has taken it out.
  if [ "$cur" = = ]; then
    cur=
  elif [ "$prev" = = ] && ((COMP_CWORD > 1)); then
    prev=${COMP_WORDS[COMP_CWORD - 2]}
  fi
  local options='-d --unpack -c --stdout -o --output= -k --keep --rm -f --force -t --test
    -l --list -r --recursive -S --suffix= -T --threads= --lf --crlf --allow-loss -q --quiet
    -v --verbose -h --help -V --version'

  case $prev in
    -S | --suffix)
      mapfile -t COMPREPLY < <(compgen -W .w -- "$cur")
      return
      ;;
    -T | --threads)
      mapfile -t COMPREPLY < <(compgen -W '0 1 2 4 8 16' -- "$cur")
      return
      ;;
    -o | --output)
      compopt -o filenames 2> /dev/null
      mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      return
      ;;
  esac

  # What the words before this one ask for: unpacking (or testing, or listing), a suffix,
  # and whether -- has ended the options.
  local packed= suffix=.w names_only= i word at
  case ${COMP_WORDS[0]##*/} in
    unpacktext | packtextcat) packed=1 ;;
  esac
  for ((i = 1; i < COMP_CWORD; i++)); do
    word=${COMP_WORDS[i]}
    case $word in
      --)
        names_only=1
        break
        ;;
      --unpack | --decompress | --uncompress | --test | --list) packed=1 ;;
      --suffix=?*) suffix=${word#*=} ;;
      --suffix | --threads | --output)
        i=$((i + 1))
        [ "${COMP_WORDS[i]}" != = ] || i=$((i + 1))
        [ "$word" != --suffix ] || ((i >= COMP_CWORD)) || suffix=${COMP_WORDS[i]}
        ;;
      --*) ;;
      -?*)
        # Short options run together; -S, -T and -o take the rest of the word, or the next.
        for ((at = 1; at < ${#word}; at++)); do
          case ${word:at:1} in
            d | t | l) packed=1 ;;
            S | T | o)
              if ((at + 1 < ${#word})); then
                [ "${word:at:1}" != S ] || suffix=${word:at+1}
              else
                i=$((i + 1))
                [ "${word:at:1}" != S ] || ((i >= COMP_CWORD)) || suffix=${COMP_WORDS[i]}
              fi
              break
              ;;
          esac
        done
        ;;
    esac
  done

  if [ -z "$names_only" ] && [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
    [[ ${COMPREPLY[*]} != *= ]] || compopt -o nospace 2> /dev/null
    return
  fi

  compopt -o filenames 2> /dev/null
  if [ -n "$packed" ]; then
    mapfile -t COMPREPLY < <(compgen -f -X "!*$suffix" -- "$cur"; compgen -d -- "$cur")
  else
    # compgen -f names the folders too.
    mapfile -t COMPREPLY < <(compgen -f -X "*$suffix" -- "$cur")
  fi
}

complete -F _packtext packtext unpacktext packtextcat
