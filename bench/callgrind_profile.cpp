/*
 * Turns a callgrind text profile into a map of functions, with their own cost, call counts and the
 * cost of their calls, and answers questions from that map. Read goes through the file once and
 * carries the current object, function and callee from line to line, since a cost line names none
 * of them. The queries look only at the map, so Read has to come first; the cost queries give 0
 * for a name it does not hold.
 */
#include "bench/callgrind_profile.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

std::vector<std::string> Alternatives(const std::string& list)
{
    std::vector<std::string> parts;
    std::stringstream in(list);
    std::string part;
    // Empty pieces are dropped because an empty string is found in every path and starts every
    // name: "a||b" gives a and b.
    while (std::getline(in, part, '|'))
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

bool IsCostLine(const std::string& line)
{
    return !line.empty() && (std::isdigit((unsigned char)line[0]) || line[0] == '+' || line[0] == '-' ||
                             line[0] == '*');
}

// The one event (Ir) after the position column.
long long CostOf(const std::string& line)
{
    std::istringstream in(line);
    std::string position;
    // Stays 0 when no number follows the position; "12 340" gives 340.
    long long cost = 0;
    in >> position >> cost;
    return cost;
}

bool IsLoader(const std::string& object) { return object.find("/ld-linux") != std::string::npos; }

}

bool CallgrindProfile::Read(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line, object, function, calleeObject, callee;
    // Set by a calls= line: the next cost line is then the inclusive cost of that call, not the
    // current function's own.
    bool callPending = false;
    long long callCount = 0;
    while (std::getline(in, line)) {
        if (line.compare(0, 3, "ob=") == 0) {
            object = line.substr(3);
        } else if (line.compare(0, 3, "fn=") == 0) {
            function = line.substr(3);
            functions[function].object = object;
        } else if (line.compare(0, 4, "cob=") == 0) {
            calleeObject = line.substr(4);
        } else if (line.compare(0, 4, "cfn=") == 0) {
            callee = line.substr(4);
        } else if (line.compare(0, 6, "calls=") == 0) {
            callPending = true;
            // atoll stops at the first blank, so "calls=3 40" counts 3 calls.
            callCount = std::atoll(line.c_str() + 6);
        } else if (IsCostLine(line)) {
            long long cost = CostOf(line);
            if (callPending) {
                ProfiledFunction& target = functions[callee];
                // A callee can be met before its own fn= line. With no cob= line it belongs to the
                // caller's object.
                if (target.object.empty())
                    target.object = calleeObject.empty() ? object : calleeObject;
                target.called += callCount;
                // The work of a function that calls itself is already in its self cost; adding it
                // here would make Inclusive count it twice.
                if (callee != function)
                    functions[function].callees[callee] += cost;
                callPending = false;
                // Holds for one call only; if kept, it would be given to the next callee that
                // comes without a cob= line.
                calleeObject.clear();
            } else {
                // The total sums self costs alone, since the work behind a call is listed again
                // under the callee.
                functions[function].self += cost;
                total += cost;
                if (IsLoader(object))
                    loader += cost;
            }
        }
    }
    return true;
}

long long CallgrindProfile::Inclusive(const std::string& name) const
{
    auto found = functions.find(name);
    if (found == functions.end())
        return 0;
    long long cost = found->second.self;
    for (const auto& call : found->second.callees)
        cost += call.second;
    return cost;
}

long long CallgrindProfile::Calls(const std::string& name) const
{
    auto found = functions.find(name);
    return found == functions.end() ? 0 : found->second.called;
}

std::set<std::string> CallgrindProfile::Reachable(const std::string& root) const
{
    std::set<std::string> seen;
    std::vector<std::string> pending{ root };
    while (!pending.empty()) {
        std::string name = pending.back();
        pending.pop_back();
        // Each name is expanded once, so the walk ends even when functions call each other in a
        // circle.
        if (!seen.insert(name).second)
            continue;
        auto found = functions.find(name);
        if (found == functions.end())
            continue;
        for (const auto& call : found->second.callees)
            pending.push_back(call.first);
    }
    return seen;
}

long long CallgrindProfile::CallsInto(const std::set<std::string>& within, const std::string& objects,
                                      const std::string& names) const
{
    std::vector<std::string> objectParts = Alternatives(objects), nameParts = Alternatives(names);
    auto matches = [&](const std::string& name) {
        auto found = functions.find(name);
        if (found == functions.end())
            return false;
        for (const std::string& part : objectParts)
            if (found->second.object.find(part) != std::string::npos)
                return true;
        for (const std::string& part : nameParts)
            if (name.compare(0, part.size(), part) == 0)
                return true;
        return false;
    };
    long long cost = 0;
    for (const std::string& caller : within) {
        auto found = functions.find(caller);
        // Calls among the library's own functions are inside the cost of
        // the call that entered it.
        if (found == functions.end() || matches(caller))
            continue;
        // Direct calls only: if main spends 500 in SDL_Flip, and SDL_Flip spends 300 of it in
        // SDL_UpdateRect, the name prefix "SDL_" gives 500, not 800.
        for (const auto& call : found->second.callees)
            if (matches(call.first))
                cost += call.second;
    }
    return cost;
}
