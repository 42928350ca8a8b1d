/*
 * Loads a MySQL-compatible client library at run time with dlopen and fills a table of function
 * pointers from it. One process-wide State holds the handle, the table, whether it is bound and
 * the last error. bind loads on first call and returns the same table afterwards, api only reports
 * it, and bindLibraries replaces the candidate list that later binds use. A candidate is taken
 * only when it opens, exports every listed function and reports a client version of at least
 * 30000; the reasons for rejected candidates are joined into one message.
 */
#include "MysqlBinding.h"

#include <dlfcn.h>

namespace mysqlbinding {
namespace {

struct State {
    void* handle = nullptr;
    MysqlApi table{};
    bool bound = false;
    QString lastError;
    // Set by bindLibraries(): later binding attempts use these names instead of the defaults.
    QStringList chosen;
    ~State() {
        // Released at process end only.
        if (handle) dlclose(handle);
    }
};

State& state() {
    // A function-local static is built on first use and destroyed at process exit, which is when
    // its destructor closes the handle.
    static State s;
    return s;
}

template <typename Fn>
bool resolve(void* lib, Fn& slot, const char* name, QString* missing) {
    // Only the first missing name is recorded, so the message names one symbol.
    slot = reinterpret_cast<Fn>(dlsym(lib, name));
    if (!slot && missing->isEmpty()) *missing = QString::fromLatin1(name);
    return slot != nullptr;
}

bool resolveAll(void* lib, MysqlApi& t, QString* missing) {
    bool ok = true;
// resolve runs before && ok, so every symbol is still looked up after a failure; "ok && resolve"
// would stop at the first miss.
#define BLV_RESOLVE(fn) ok = resolve(lib, t.fn, #fn, missing) && ok
    BLV_RESOLVE(mysql_init);
    BLV_RESOLVE(mysql_real_connect);
    BLV_RESOLVE(mysql_select_db);
    BLV_RESOLVE(mysql_close);
    BLV_RESOLVE(mysql_query);
    BLV_RESOLVE(mysql_store_result);
    BLV_RESOLVE(mysql_free_result);
    BLV_RESOLVE(mysql_data_seek);
    BLV_RESOLVE(mysql_fetch_row);
    BLV_RESOLVE(mysql_field_seek);
    BLV_RESOLVE(mysql_fetch_field);
    BLV_RESOLVE(mysql_options);
    BLV_RESOLVE(mysql_use_result);
    BLV_RESOLVE(mysql_fetch_lengths);
    BLV_RESOLVE(mysql_num_rows);
    BLV_RESOLVE(mysql_num_fields);
    BLV_RESOLVE(mysql_field_count);
    BLV_RESOLVE(mysql_next_result);
    BLV_RESOLVE(mysql_error);
    BLV_RESOLVE(mysql_errno);
    BLV_RESOLVE(mysql_affected_rows);
    BLV_RESOLVE(mysql_get_client_version);
#undef BLV_RESOLVE
    return ok;
}

const MysqlApi* load(const QStringList& candidates, QString* error) {
    State& s = state();
    QStringList why;
    for (const QString& name : candidates) {
        // RTLD_NOW makes unresolved symbols fail here instead of at first call; RTLD_LOCAL keeps
        // the client's symbols out of the global namespace.
        void* lib = dlopen(name.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            why << QStringLiteral("A MySQL kliens könyvtár nem tölthető be: %1").arg(name);
            continue;
        }
        MysqlApi t{};
        QString missing;
        if (!resolveAll(lib, t, &missing)) {
            dlclose(lib);
            why << QStringLiteral("A MySQL kliens könyvtárból (%1) hiányzik: %2").arg(name, missing);
            continue;
        }
        // MariaDB Connector/C reports its own version (3.x), the MySQL client its server line
        // (5.x and later); anything older lacks the result layout read here.
        if (t.mysql_get_client_version() < 30000) {
            dlclose(lib);
            why << QStringLiteral("A MySQL kliens könyvtár (%1) túl régi.").arg(name);
            continue;
        }
        // The first candidate that passes every check wins; reasons gathered for earlier ones are
        // dropped.
        s.handle = lib;
        s.table = t;
        s.bound = true;
        s.lastError.clear();
        return &s.table;
    }
    // An empty candidate list gets its own message. The handle is not touched here, so an earlier
    // library stays open.
    s.lastError = why.isEmpty() ? QStringLiteral("Nincs MySQL kliens könyvtár megadva.") : why.join(QStringLiteral("; "));
    if (error) *error = s.lastError;
    return nullptr;
}

} // namespace

const MysqlApi* bind(QString* error) {
    State& s = state();
    if (s.bound) return &s.table;
    // After bindLibraries, the environment variable and default names are no longer consulted,
    // even if that load failed.
    if (!s.chosen.isEmpty()) return load(s.chosen, error);
    QStringList names;
    // A name given in the environment is tried before the defaults.
    const QByteArray forced = qgetenv("BILVORA_MYSQL_LIBRARY");
    if (!forced.isEmpty()) names << QString::fromLocal8Bit(forced);
    names << QStringLiteral("libmariadb.so.3") << QStringLiteral("libmysqlclient.so.21");
    return load(names, error);
}

const MysqlApi* api() { return state().bound ? &state().table : nullptr; }

const MysqlApi* bindLibraries(const QStringList& candidates, QString* error) {
    // Clearing first means a list that fails to load leaves nothing bound.
    unbindForTesting();
    state().chosen = candidates;
    return load(candidates, error);
}

void unbindForTesting() {
    State& s = state();
    // The handle stays loaded: connections opened through it may still exist in the process.
    s.bound = false;
    // Resetting the table means api returns null and no stale pointers are handed out until the
    // next bind.
    s.table = MysqlApi{};
}

} // namespace mysqlbinding
