// Plans made from a standard's limits (tavolin-cli --plan-type), as its descriptor gives them: the four groups of the published receiver test
// procedures: nominal; each limit at each of its extremes, the others nominal; several limits at 90 % of their
// extremes together; the level under the one a receiver must refuse, to be ignored. Each step names the limit
// it tests and where that limit comes from. A limit with no known value gives no step: the plan says so in a
// comment.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plan {

enum class Groupe { nominal, extremes, combines, sous_minimum };

// "nominal", "extremes", "combines", "sous-minimum".
std::string_view nom_groupe(Groupe g);
std::optional<Groupe> groupe_nomme(std::string_view nom);

// The standards that have a plan: etsi, bellcore, ntt, bt.
std::vector<std::string> normes_avec_plan();

// The plan's text, every group or only those given; nothing for a standard without a plan.
std::optional<std::string> plan_type(std::string_view norme, const std::vector<Groupe>& groupes = {});

}  // namespace plan
