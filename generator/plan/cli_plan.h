// tavolin-cli's test-plan mode: --plan runs a plan (sound output or one file per trial, the device's answers
// from a command, a serial line or a command's stream, the log and its resumption, the report); --plan-type
// writes the plan of a standard's four groups; --sorties-son lists the sound outputs --sortie-son may name. Exit 0 when the plan ran to its end with the verdict
// "conforme" (or the plan was written), 1 for a failed write, a stopped run or another verdict, 2 for a
// refused option or plan.
#pragma once

namespace plan {

// Whether the arguments (program name first) choose this mode: --plan, --plan-type or --sorties-son before
// any "--".
bool mode_plan(int argc, char** argv);

int executer_cli_plan(int argc, char** argv);

}  // namespace plan
