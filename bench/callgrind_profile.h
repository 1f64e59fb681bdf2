// One callgrind profile (written with --compress-strings=no and
// --compress-pos=no) as per-function costs: self, inclusive and the
// inclusive cost of each call to another function.
#ifndef GAMESIFTER_CALLGRIND_PROFILE_H
#define GAMESIFTER_CALLGRIND_PROFILE_H

#include <map>
#include <set>
#include <string>

struct ProfiledFunction {
    std::string object;
    long long self = 0;
    long long called = 0;
    // Callee name -> inclusive instructions of the calls to it.
    std::map<std::string, long long> callees;
};

class CallgrindProfile {
public:
    // False when the file cannot be read.
    bool Read(const std::string& path);

    // Every instruction collected, and those of the dynamic loader among them.
    long long Total() const { return total; }
    long long InLoader() const { return loader; }

    bool Has(const std::string& name) const { return functions.count(name) != 0; }
    long long Inclusive(const std::string& name) const;
    long long Calls(const std::string& name) const;

    // Everything `root` reaches in the call graph (itself included).
    std::set<std::string> Reachable(const std::string& root) const;
    // The inclusive cost of the calls made from functions of `within` to
    // functions whose object path contains one of `objects` ('|'-separated),
    // or whose name starts with one of `names` ('|'-separated).
    long long CallsInto(const std::set<std::string>& within, const std::string& objects,
                        const std::string& names = "") const;

private:
    std::map<std::string, ProfiledFunction> functions;
    long long total = 0;
    long long loader = 0;
};

#endif
