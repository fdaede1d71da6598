// Random encoder outputs for network tests: a begin bag, one bag per code
// point, an end bag, and word tokens separated by runs of separators, with
// the token map the encoder builds.
#pragma once

#include <algorithm>
#include <random>

#include "analysis/encoded_name.hpp"

namespace quorvanite::test {

inline model::EncodedName encodedName(std::mt19937& random, int codePoints) {
    model::EncodedName name;
    const auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    const int n = codePoints + 2;
    name.characterIds = {138};
    name.scriptIds = {5};
    name.caseIds = {1};
    for (int c = 0; c < codePoints; ++c) {
        name.characterIds.push_back(pick(2, 96));
        name.scriptIds.push_back(pick(1, 18));
        name.caseIds.push_back(pick(1, 3));
        name.codePoints.push_back(static_cast<std::uint32_t>(pick('a', 'z')));
    }
    name.characterIds.push_back(139);
    name.scriptIds.push_back(6);
    name.caseIds.push_back(1);

    // Code point c is bag c + 1; separators before a token pool into it.
    std::vector<std::pair<int, int>> tokens;
    for (int c = pick(0, 1); c < codePoints;) {
        const int end = std::min(codePoints, c + pick(1, 5));
        tokens.emplace_back(c, end);
        c = end + pick(0, 2);
    }
    name.noToken = std::max<std::int32_t>(1, static_cast<std::int32_t>(tokens.size()));
    name.tokenOfCharacter.assign(static_cast<std::size_t>(n), name.noToken);
    int previousEnd = 0;
    for (std::size_t u = 0; u < tokens.size(); ++u) {
        const auto [start, end] = tokens[u];
        for (int bag = previousEnd + 1; bag <= end; ++bag)
            name.tokenOfCharacter[bag] = static_cast<std::int32_t>(u);
        name.tokenAnchors.push_back(start + 1);
        name.tokenRanges.push_back({start, end});
        previousEnd = end;
    }
    return name;
}

// The encoding of the empty name: the begin and end bags, no tokens.
inline model::EncodedName emptyName() {
    model::EncodedName name;
    name.characterIds = {138, 139};
    name.scriptIds = {5, 6};
    name.caseIds = {1, 1};
    name.tokenOfCharacter = {1, 1};
    name.noToken = 1;
    return name;
}

}  // namespace quorvanite::test
