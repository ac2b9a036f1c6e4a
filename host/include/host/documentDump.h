#pragma once

#include <string>

namespace host {

class IDataBase;

// A canonical text of the whole database: every object in UID order with its fields, one line
// each, then its labels, one line each, escaped to printable ASCII. Equal texts mean equal
// models, so a test can compare a document before and after, and `quorvane dump` prints it.
// A null or closed database gives "invalid database\n".
std::string dump(const IDataBase* db);

} // namespace host
