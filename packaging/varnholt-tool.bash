# bash completion for varnholt-tool. The commands and their options are read
# from the tool's own help, so they are always those of the installed tool;
# what an argument is (a world directory, a PNG, a number) is said here.

# Directories, and the files whose names end in one of the given suffixes
# (any case), for COMPREPLY.
_varnholt_tool_files() {  # cur suffix...
  local cur=$1 suffix name
  shift
  mapfile -t COMPREPLY < <(compgen -d -- "$cur")
  if [ $# -eq 0 ]; then
    mapfile -t -O "${#COMPREPLY[@]}" COMPREPLY < <(compgen -f -- "$cur")
  else
    while IFS= read -r name; do
      [ -d "$name" ] && continue
      for suffix in "$@"; do
        if [[ ${name,,} == *."$suffix" ]]; then COMPREPLY+=("$name"); break; fi
      done
    done < <(compgen -f -- "$cur")
  fi
  compopt -o filenames 2>/dev/null || true
}

_varnholt_tool_commands() {
  "$1" help 2>/dev/null | sed -n '/^Subcommands:/,/^$/s/^  \([a-z][a-z-]*\) .*/\1/p'
}

_varnholt_tool() {
  local cur prev command i tool help
  tool=${COMP_WORDS[0]}
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=
  [ "$COMP_CWORD" -gt 0 ] && prev=${COMP_WORDS[COMP_CWORD - 1]}
  command=
  for ((i = 1; i < COMP_CWORD; i++)); do
    case ${COMP_WORDS[i]} in
      -*) ;;
      *) command=${COMP_WORDS[i]}; break ;;
    esac
  done
  COMPREPLY=()
  if [ -z "$command" ]; then
    if [[ $cur == -* ]]; then
      mapfile -t COMPREPLY < <(compgen -W '--help --version' -- "$cur")
    else
      mapfile -t COMPREPLY < <(compgen -W "$(_varnholt_tool_commands "$tool")" -- "$cur")
    fi
    return
  fi
  if [ "$command" = help ]; then
    mapfile -t COMPREPLY < <(compgen -W "$(_varnholt_tool_commands "$tool")" -- "$cur")
    return
  fi
  help=$("$tool" "$command" --help 2>/dev/null)
  # The value of an option: what its help line says it takes.
  if [[ $prev == -* ]]; then
    local line
    line=$(grep -E -- "^ +(-[-a-z]+,)*$prev( |,|$)" <<<"$help" | head -n1)
    if [[ $line =~ ^\ +[-a-z,]+\ +(TEXT|INT|UINT|FLOAT|NUMBER)(:|\ |$) ]]; then
      case ${BASH_REMATCH[1]} in
        TEXT) ;;
        *) return ;;  # a number: nothing to offer
      esac
      case $prev in
        --at | --keys | --title | --description | --layer) return ;;
        --tiles-png) _varnholt_tool_files "$cur" png; return ;;
        --tileset) _varnholt_tool_files "$cur" tsx tsj; return ;;
        --page) _varnholt_tool_files "$cur" html; return ;;
        -o | --output)
          case $command in
            render | world-png | tileset-png | figure-to-png | map-to-png | picture-to-png)
              _varnholt_tool_files "$cur" png ;;
            record) _varnholt_tool_files "$cur" gif ;;
            web) _varnholt_tool_files "$cur" html htm ;;
            map-to-tiled) _varnholt_tool_files "$cur" tmx tmj ;;
            tileset-from-png) mapfile -t COMPREPLY < <(compgen -d -- "$cur"); compopt -o filenames 2>/dev/null || true ;;
            *) _varnholt_tool_files "$cur" ;;
          esac
          return ;;
        *) _varnholt_tool_files "$cur"; return ;;
      esac
    fi
  fi
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$(grep -o -- '--[a-z][a-z-]*' <<<"$help" | sort -u)" -- "$cur")
    return
  fi
  # The command's argument: a world is a directory; pictures and maps are files.
  case $command in
    picture-from-png | mask-from-png | tileset-from-png | map-from-png) _varnholt_tool_files "$cur" png ;;
    map-from-tiled) _varnholt_tool_files "$cur" tmx tmj ;;
    picture-to-png) _varnholt_tool_files "$cur" til chr msk ;;
    tiled-extension) ;;
    *)
      if grep -q '^Positionals:' <<<"$help"; then
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        compopt -o filenames 2>/dev/null || true
      fi ;;
  esac
}
complete -F _varnholt_tool varnholt-tool
