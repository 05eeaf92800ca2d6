#pragma once

#include "platform/credentialstore.h"

#include <QVariant>

// Who is logged in, and what the next start will find: the member state's id and number, the
// stored login record and what the keychain (a twin in memory) holds for it.
QVariant loginStateWithKeychain(const MemoryCredentialStore::Backing &keychain);
