// The protected form of users' passwords: a salted PBKDF2-HMAC-SHA256 hash, written as
// "$pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>" (well under 255 characters).
#pragma once

#include <QString>

namespace PasswordHash {

// A new protected form of the password, with a fresh random salt.
QString Protect(const QString& password);

// Whether the stored value is a protected form (anything else is an old clear value).
bool IsProtected(const QString& stored);

// Whether the typed password matches the stored value: against the hash when it is a
// protected form, else against the clear value. Compares in constant time.
bool Matches(const QString& typed, const QString& stored);

// The iterations of the forms Protect makes from now on; returns the count it replaces. For
// tests, where the production work would dominate every test that adds a user: a stored form
// names its own count, so lighter forms are checked exactly like production ones.
int SetIterationsForTests(int iterations);

}  // namespace PasswordHash
