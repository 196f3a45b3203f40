#pragma once
// Compacts a database file in place (VACUUM through a connection of its own, which waits the
// busy timeout for another station). 0 done; -1 no such file; -2 the compaction failed (the
// busy text, or "创建零时数据库失败！", was shown) and the file is as it was. The system's own
// connection is not touched.
#include <QString>

int compactandrepairaccessdb(const QString& as_mdb);
