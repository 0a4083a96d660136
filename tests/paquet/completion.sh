#!/usr/bin/env bash
# The bash completion of both command-line tools, run as bash runs it on Tab:
# options after a dash, .wav files (and folders) where a file is expected,
# nothing but files after "--"; in the standards mode (--norme) its own
# options and the words that its options take; in the receiver mode
# (--recepteur) every audio file that libsndfile reads, any file for raw
# samples and for the call log, the raw encodings.
#   completion.sh DOSSIER_COMPLETION
set -uo pipefail
completion_dir=$1
source /usr/share/bash-completion/bash_completion || exit 1
source "$completion_dir/tavolin-cli" || exit 1
source "$completion_dir/ostrevy-cli" || exit 1

dossier=$(mktemp -d)
trap 'rm -rf "$dossier"' EXIT
cd "$dossier" || exit 1
touch a.wav b.WAV c.txt ./-x.wav d.flac e.AIFF f.au h.raw ./-y.flac
mkdir sous

# The words completed for the command line as typed up to the cursor (the end).
completer() {
  local fonction=$1 ligne=$2
  COMP_LINE=$ligne
  COMP_POINT=${#ligne}
  read -ra COMP_WORDS <<<"$ligne"
  [[ $ligne == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  "$fonction"
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

echecs=0
while IFS='|' read -r fonction ligne attendu; do
  [ -z "$fonction" ] && continue
  obtenu=$(completer "$fonction" "$ligne")
  if [ "$obtenu" != "$attendu" ]; then
    echo "ÉCHEC : [$ligne] donne [$obtenu], attendu [$attendu]" >&2
    echecs=$((echecs + 1))
  fi
done <<'CAS'
_tavolin_cli|tavolin-cli -|-- --help --jouer --norme --version -o
_tavolin_cli|tavolin-cli --j|--jouer
_tavolin_cli|tavolin-cli --norme |aclip bellcore bt dtmf etsi jclip ntt tdd
_tavolin_cli|tavolin-cli --norme=b|bellcore bt
_tavolin_cli|tavolin-cli --norme=n|ntt
_tavolin_cli|tavolin-cli --norme ntt --numero-|--numero-appele
_tavolin_cli|tavolin-cli --norme ntt --numero-appele |
_tavolin_cli|tavolin-cli --norme etsi --f|--fin --format --freq --freq-sonnerie
_tavolin_cli|tavolin-cli --norme=dtmf --duree-|--duree-alerte --duree-pause --duree-tonalite
_tavolin_cli|tavolin-cli --norme etsi --sequence |bt type2
_tavolin_cli|tavolin-cli --norme etsi --acquittement |A D aucun
_tavolin_cli|tavolin-cli --norme tdd --debit-tdd |45.45 50
_tavolin_cli|tavolin-cli --norme tdd --texte |
_tavolin_cli|tavolin-cli --freq 8000 --norme etsi --so|--somme-fausse --sonneries-apres --sonneries-avant
_tavolin_cli|tavolin-cli --freq 8000 --norme etsi --som|--somme-fausse
_tavolin_cli|tavolin-cli --norme etsi --format |alaw f32 s16 s24 u8 ulaw
_tavolin_cli|tavolin-cli --norme etsi --format=s|s16 s24
_tavolin_cli|tavolin-cli --norme etsi --message a|appel attente
_tavolin_cli|tavolin-cli --norme bellcore --trame |mdmf sdmf
_tavolin_cli|tavolin-cli --norme etsi --absence-nom |O P
_tavolin_cli|tavolin-cli --norme etsi --absence-numero=|O P
_tavolin_cli|tavolin-cli --norme etsi --message attente --indicateur i|inactif
_tavolin_cli|tavolin-cli --norme etsi --numero |
_tavolin_cli|tavolin-cli --norme etsi --nom -|
_tavolin_cli|tavolin-cli --norme etsi |
_tavolin_cli|tavolin-cli --norme etsi --jouer=|
_tavolin_cli|tavolin-cli --norme etsi -o |-x.wav a.wav b.WAV sous
_tavolin_cli|tavolin-cli -o --norme --no|--norme
_tavolin_cli|tavolin-cli -- --norme etsi -|
_tavolin_cli|tavolin-cli -o |-x.wav a.wav b.WAV sous
_tavolin_cli|tavolin-cli -o a|a.wav
_tavolin_cli|tavolin-cli -o a.wav 12251830 |
_tavolin_cli|tavolin-cli -- -|
_ostrevy_cli|ostrevy-cli |-x.wav a.wav b.WAV sous
_ostrevy_cli|ostrevy-cli -|-- --help --json --recepteur --version
_ostrevy_cli|ostrevy-cli --json b|b.WAV
_ostrevy_cli|ostrevy-cli -- -|-x.wav
_ostrevy_cli|ostrevy-cli c|
_ostrevy_cli|ostrevy-cli f|
_ostrevy_cli|ostrevy-cli --r|--recepteur
_ostrevy_cli|ostrevy-cli --recepteur |-x.wav -y.flac a.wav b.WAV d.flac e.AIFF f.au sous
_ostrevy_cli|ostrevy-cli --json --recepteur -|-- --brut --calibrage --canaux --capture --carnet --conformite --crochet --entree-son --entrees --fils --freq --help --journal --json --jsonl --mesures --mqtt --norme-attendue --pays --version
_ostrevy_cli|ostrevy-cli --recepteur --norme-attendue b|bellcore bt
_ostrevy_cli|ostrevy-cli --recepteur --j|--journal --json --jsonl
_ostrevy_cli|ostrevy-cli --recepteur --brut |alaw f32 s16 s24 s32 s8 u8 ulaw
_ostrevy_cli|ostrevy-cli --recepteur --brut s16 |-x.wav -y.flac a.wav b.WAV c.txt d.flac e.AIFF f.au h.raw sous
_ostrevy_cli|ostrevy-cli --recepteur --journal |-x.wav -y.flac a.wav b.WAV c.txt d.flac e.AIFF f.au h.raw sous
_ostrevy_cli|ostrevy-cli --recepteur a.wav e|e.AIFF
_ostrevy_cli|ostrevy-cli --recepteur --json d|d.flac
_ostrevy_cli|ostrevy-cli --recepteur h|
_ostrevy_cli|ostrevy-cli --recepteur -- -|-x.wav -y.flac
_ostrevy_cli|ostrevy-cli -- --recepteur |-x.wav a.wav b.WAV sous
_ostrevy_cli|ostrevy-cli -- --recepteur -|-x.wav
CAS
[ "$echecs" -eq 0 ] && echo "complétion : correcte"
exit $((echecs > 0))
