/*
 * Pulls name="value" items out of an agent answer by plain substring search.
 */
#include "component/agent/AnswerFields.h"

#include "component/agent/NumberText.h"

namespace agent {

std::optional<std::string> FindAnswerField(std::string_view answer, std::string_view name, std::size_t limit) {
    // Only the first occurrence counts. If the name appears earlier inside another item's value,
    // the lookup fails even when a proper item follows.
    const std::size_t at = answer.find(name);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = answer.substr(at + name.size());
    if (rest.size() < 2 || rest[0] != '=' || rest[1] != '"') return std::nullopt;
    rest.remove_prefix(2);
    rest = rest.substr(0, rest.find('"'));
    return std::string(rest.substr(0, limit));
}

std::int32_t ParseRetcode(std::string_view answer) {
    const std::optional<std::string> value = FindAnswerField(answer, "retcode", kRetcodeLimit);
    return value ? AtoiInt32(*value) : -1;
}

}  // namespace agent
