#!/usr/bin/env bash
# The manual pages render without a warning, have a NOM line that whatis can
# read, and give an entry to every option that the completion offers.
#   pages_de_manuel.sh DOSSIER_MAN DOSSIER_COMPLETION
set -uo pipefail
man_dir=$1 completion_dir=$2
echecs=0
echec() { echo "ÉCHEC : $*" >&2; echecs=$((echecs + 1)); }

for page in tavolin ostrevy tavolin-cli ostrevy-cli; do
  f=$man_dir/$page.1
  [ -f "$f" ] || { echec "$page.1 absente"; continue; }
  avertissements=$(LC_ALL=C.UTF-8 man --warnings -l "$f" 2>&1 >/dev/null)
  [ -z "$avertissements" ] || echec "$page.1 : $avertissements"
  lexgrog "$f" | grep -q "\"$page - " || echec "$page.1 : pas de ligne NOM lisible par whatis"
  texte=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$f" 2>/dev/null)
  for section in NOM SYNOPSIS DESCRIPTION OPTIONS "FORMAT DU FICHIER" "CODE DE RETOUR" EXEMPLES "VOIR AUSSI"; do
    grep -qx "$section" <<<"$texte" || echec "$page.1 : pas de section $section"
  done
  if [ -f "$completion_dir/$page" ]; then
    # The words of every list in the completion, compgen -W '...', even one
    # written over several lines: options have an entry, values show in the page.
    mots=$(tr '\n' ' ' <"$completion_dir/$page" | grep -o "compgen -W '[^']*'" | sed "s/^compgen -W '//; s/'\$//")
    [ -n "$mots" ] || echec "$page : aucune option dans la complétion"
    for o in $mots; do
      if [[ $o == -* ]]; then
        grep -qE -- "^ {7}$o( |\$)" <<<"$texte" || echec "$page.1 : pas d'entrée pour l'option $o"
      else
        grep -qw -- "$o" <<<"$texte" || echec "$page.1 : la valeur $o n'y figure pas"
      fi
    done
  fi
done
[ "$echecs" -eq 0 ] && echo "pages de manuel : correctes"
exit $((echecs > 0))
