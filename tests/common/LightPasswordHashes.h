// Users' passwords protected with little work while a fixture lives. The production work,
// under the sanitizers, adds seconds to every test that adds a user or logs one in and checks
// nothing more: a stored form names its own count, so the checks stay the production ones.
#pragma once

#include "store/PasswordHash.h"

namespace TestEnvironment {

class LightPasswordHashes {
public:
    LightPasswordHashes() : m_previous(PasswordHash::SetIterationsForTests(kIterations)) {}
    ~LightPasswordHashes() { PasswordHash::SetIterationsForTests(m_previous); }
    LightPasswordHashes(const LightPasswordHashes&) = delete;
    LightPasswordHashes& operator=(const LightPasswordHashes&) = delete;

private:
    static constexpr int kIterations = 1000;
    int m_previous;
};

}  // namespace TestEnvironment
