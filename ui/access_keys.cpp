#include "access_keys.h"

#include <array>

namespace vx {
namespace {

char Lower(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool Eligible(char c) noexcept {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The positions a caption may take its key from, best first: the first character of each word,
// then the others in order.
std::vector<std::size_t> Candidates(std::string_view text) {
    std::vector<std::size_t> first, rest;
    bool wordStart = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (Eligible(c)) (wordStart ? first : rest).push_back(i);
        // A byte of a multi-byte character counts as a letter: no word starts inside "Åbo".
        wordStart = c == ' ' || c == '-' || c == '(' || c == '/' || c == '"';
    }
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

}  // namespace

std::string WithoutAccessKey(std::string_view marked) {
    std::string out;
    out.reserve(marked.size());
    for (std::size_t i = 0; i < marked.size(); ++i) {
        if (marked[i] == '&') {
            if (i + 1 < marked.size() && marked[i + 1] == '&') {
                out += '&';
                ++i;
            }
            continue;
        }
        out += marked[i];
    }
    return out;
}

char AccessKeyOf(std::string_view marked) noexcept {
    for (std::size_t i = 0; i + 1 < marked.size(); ++i) {
        if (marked[i] != '&') continue;
        if (marked[i + 1] != '&') return Lower(marked[i + 1]);
        ++i;
    }
    return 0;
}

// The choice is a matching of captions to keys: each caption in tab order takes its best free
// key; when none is free, a caption before it moves to another of its keys to make room (an
// augmenting path), so that every caption gets one whenever the letters allow it.
std::vector<std::string> WithAccessKeys(const std::vector<std::string>& captions) {
    std::vector<std::vector<std::size_t>> candidates;
    for (const std::string& c : captions) candidates.push_back(Candidates(c));
    constexpr std::size_t kNone = std::string::npos;
    std::array<std::size_t, 128> owner;  // key -> caption
    owner.fill(kNone);
    std::vector<std::size_t> chosen(captions.size(), kNone);  // caption -> position
    const auto key = [&](std::size_t caption, std::size_t at) {
        return static_cast<unsigned char>(Lower(captions[caption][at]));
    };
    std::vector<bool> visited;
    const auto place = [&](auto&& self, std::size_t caption) -> bool {
        for (std::size_t at : candidates[caption]) {  // a free key first, in order of preference
            if (owner[key(caption, at)] != kNone) continue;
            owner[key(caption, at)] = caption;
            chosen[caption] = at;
            return true;
        }
        for (std::size_t at : candidates[caption]) {
            const unsigned char k = key(caption, at);
            if (visited[k]) continue;
            visited[k] = true;
            const std::size_t other = owner[k];
            // The other caption gives this key up for another of its own.
            owner[k] = caption;
            const std::size_t before = chosen[other];
            chosen[other] = kNone;
            if (self(self, other)) {
                chosen[caption] = at;
                return true;
            }
            owner[k] = other;
            chosen[other] = before;
        }
        return false;
    };
    for (std::size_t i = 0; i < captions.size(); ++i) {
        visited.assign(128, false);
        place(place, i);
    }
    std::vector<std::string> out;
    out.reserve(captions.size());
    for (std::size_t i = 0; i < captions.size(); ++i) {
        std::string marked;
        for (std::size_t j = 0; j < captions[i].size(); ++j) {
            if (j == chosen[i]) marked += '&';
            if (captions[i][j] == '&') marked += '&';
            marked += captions[i][j];
        }
        out.push_back(std::move(marked));
    }
    return out;
}

}  // namespace vx
