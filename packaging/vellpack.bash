# Bash completion for vellpack(1), installed as
# share/bash-completion/completions/vellpack.
#
# Completes the commands, their options, the values of options that take
# one of a fixed set, file names where a file is expected and after @ (a
# response file), and for
# --language the languages shipped with the vellpack being run: the
# share/vell/languages/*.txt beside the bin/ folder of its real file, where
# vellpack itself looks. A new command gets a branch in _vellpack and its
# options a list in _vellpack_options; an option that takes a value is
# listed in _vellpack_value.

# The names of the shipped languages of the vellpack at $1 (as typed).
_vellpack_languages() {
  local exe=$1 file
  exe=${exe/#\~/$HOME}
  [[ $exe == */* ]] || exe=$(type -P -- "$exe") || return 0
  exe=$(readlink -f -- "$exe") || return 0
  for file in "${exe%/*}"/../share/vell/languages/*.txt; do
    [[ -f $file ]] || continue
    file=${file##*/}
    printf '%s\n' "${file%.txt}"
  done
}

# The options of command $1.
_vellpack_options() {
  case $1 in
    build)
      echo "--loader --engine --title --title-code-page --language --startup-prompt --lang-detect" \
           "--file-data --block2 --output -o --depfile --warnings-as-errors --quiet -q --verbose -v --help -h" ;;
    inspect) echo "--json --quiet -q --verbose -v --help -h --" ;;
    languages) echo "--help -h" ;;
  esac
}

# Completes the value of option $2 of command $1 for the word $3 into
# COMPREPLY; fails when the option takes no value.
_vellpack_value() {
  local command=$1 option=$2 cur=$3
  case $command:$option in
    build:--loader | build:--engine | build:--file-data | build:--block2 | build:--output | build:-o | \
    build:--depfile)
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -f -- "$cur") ;;
    build:--title) COMPREPLY=() ;;
    build:--title-code-page)
      mapfile -t COMPREPLY < <(compgen -W "0 874 932 936 949 950 1250 1251 1252 1253 1254 1255 1256 1257 1258" -- "$cur") ;;
    build:--startup-prompt) mapfile -t COMPREPLY < <(compgen -W "on off" -- "$cur") ;;
    build:--lang-detect) mapfile -t COMPREPLY < <(compgen -W "ui locale none" -- "$cur") ;;
    build:--language)
      # A shipped language by name, or a language file: a path with a '/'
      # or ending in .txt.
      compopt -o filenames 2>/dev/null
      mapfile -t COMPREPLY < <(
        compgen -W "$(_vellpack_languages "${COMP_WORDS[0]}")" -- "$cur"
        compgen -f -X '!*.txt' -- "$cur"
        compgen -d -- "$cur") ;;
    *) return 1 ;;
  esac
}

_vellpack() {
  local cur=${COMP_WORDS[COMP_CWORD]} command=${COMP_WORDS[1]} i
  COMPREPLY=()
  # A response file, @FILE, in place of any argument.
  if [[ $cur == @* ]]; then
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "${cur#@}")
    for i in "${!COMPREPLY[@]}"; do COMPREPLY[i]=@${COMPREPLY[i]}; done
    return
  fi
  if ((COMP_CWORD == 1)); then
    mapfile -t COMPREPLY < <(compgen -W "build inspect languages --help --version" -- "$cur")
    return
  fi

  # A value: "--option VALUE", or "--option=VALUE", which bash splits into
  # three words when '=' breaks words, as it does by default.
  if [[ $cur == = ]]; then
    _vellpack_value "$command" "${COMP_WORDS[COMP_CWORD - 1]}" "" && return
  elif ((COMP_CWORD >= 3)) && [[ ${COMP_WORDS[COMP_CWORD - 1]} == = ]]; then
    _vellpack_value "$command" "${COMP_WORDS[COMP_CWORD - 2]}" "$cur" && return
  elif [[ $cur == -*=* ]]; then
    if _vellpack_value "$command" "${cur%%=*}" "${cur#*=}"; then
      for i in "${!COMPREPLY[@]}"; do COMPREPLY[i]=${cur%%=*}=${COMPREPLY[i]}; done
      return
    fi
  else
    _vellpack_value "$command" "${COMP_WORDS[COMP_CWORD - 1]}" "$cur" && return
  fi

  case $command in
    inspect)
      if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$(_vellpack_options inspect)" -- "$cur")
      else
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
      fi ;;
    *)
      mapfile -t COMPREPLY < <(compgen -W "$(_vellpack_options "$command")" -- "$cur") ;;
  esac
}

complete -F _vellpack vellpack
