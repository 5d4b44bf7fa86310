#include "dbclient/DbClient.h"

#include "dbclient/ConnString.h"
#include "dbclient/NetServices.h"
#include "platform/Text.h"

#include <sodium.h>

#include <algorithm>

namespace {

// The texts of the client itself (not of the database).
constexpr char16_t kBadConnString[] =
    u"Format of the initialization string is not valid.";
constexpr char16_t kNoProvider[] = u"Provider cannot be found. It may not be properly installed.";
constexpr char16_t kNoService[] = u"ORA-12154: TNS:could not resolve the connect identifier specified";
constexpr char16_t kClosedQuery[] = u"Operation is not allowed when the object is closed.";
constexpr char16_t kNoRowset[] = u"CommandText does not return a result set.";
constexpr char16_t kNoCurrentRow[] =
    u"Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record.";

std::string WipeableUtf8(std::u16string_view text) { return U16ToUtf8(text); }

void Wipe(std::string& s) {
    if (!s.empty()) sodium_memzero(s.data(), s.size());
    s.clear();
}

// Runs a call of the provider: its failure becomes an item of the
// connection's error list and a DbError with the provider's text.
template <class Call>
decltype(auto) ProviderCall(DbConnection& connection, Call&& call) {
    try {
        return call();
    } catch (const DbProviderError& e) {
        connection.Fail(Utf8ToU16(e.what()));
    }
}

}  // namespace

DbError::DbError(std::u16string description)
    : std::runtime_error(U16ToUtf8(description)), description_(std::move(description)) {}

// ---- DbConnection ----

DbConnection::DbConnection() = default;

DbConnection::~DbConnection() {
    for (DbQuery* q : queries_) {
        q->Close();
        q->connection_ = nullptr;
    }
    queries_.clear();
}

void DbConnection::SetConnectionString(std::u16string_view text) {
    Close();
    connectionString_ = std::u16string(text);
}

[[noreturn]] void DbConnection::Fail(std::u16string description) {
    constexpr std::size_t kKeptErrors = 100;
    if (errors_.size() >= kKeptErrors) errors_.erase(errors_.begin());
    errors_.push_back(DbErrorItem{description});
    throw DbError(std::move(description));
}

void DbConnection::Open() {
    if (session_) return;
    const auto items = ParseConnString(connectionString_);
    if (!items) Fail(kBadConnString);
    const std::u16string provider = ConnStringValue(*items, u"Provider").value_or(u"");
    if (!EqualsNoCase(provider, u"OraOLEDB.Oracle.1") && !EqualsNoCase(provider, u"OraOLEDB.Oracle"))
        Fail(kNoProvider);
    const std::u16string service = ConnStringValue(*items, u"Data Source").value_or(u"");
    const std::u16string servicesFile = servicesFile_.empty() ? DefaultNetServicesPath() : servicesFile_;
    const std::optional<NetService> resolved = ResolveNetService(servicesFile, service);
    if (!resolved) Fail(kNoService);
    DbLogin login;
    login.provider = resolved->provider;
    login.store = resolved->store;
    login.odbc = resolved->odbc;
    login.loginTimeout = resolved->loginTimeout;
    login.service = U16ToUtf8(TrimView(service));
    login.servicesFile = servicesFile;
    login.user = U16ToUtf8(ConnStringValue(*items, u"User ID").value_or(u""));
    std::u16string password = ConnStringValue(*items, u"Password").value_or(u"");
    login.password = WipeableUtf8(password);
    std::fill(password.begin(), password.end(), u'\0');
    try {
        session_ = OpenDbSession(login);
        if (sessionFilter_) session_ = sessionFilter_(std::move(session_));
    } catch (const DbProviderError& e) {
        Wipe(login.password);
        Fail(Utf8ToU16(e.what()));
    }
    Wipe(login.password);
    provider_ = resolved->provider;
}

void DbConnection::Close() {
    for (DbQuery* q : queries_) q->Close();
    session_.reset();
    provider_.clear();
}

DbSession& DbConnection::Session() {
    if (!session_) Open();
    return *session_;
}

void DbConnection::BeginTrans() {
    ProviderCall(*this, [&] { Session().Begin(); });
}

void DbConnection::CommitTrans() {
    if (session_) ProviderCall(*this, [&] { session_->Commit(); });
}

void DbConnection::RollbackTrans() {
    if (session_) ProviderCall(*this, [&] { session_->Rollback(); });
}

bool DbConnection::InTransaction() const { return session_ && session_->InTransaction(); }

void DbConnection::Attach(DbQuery* query) { queries_.push_back(query); }

void DbConnection::Detach(DbQuery* query) { std::erase(queries_, query); }

// ---- DbSqlLines ----

std::u16string DbSqlLines::Text() const {
    std::u16string text;
    for (const std::u16string& line : lines_) {
        text += line;
        text += u"\r\n";
    }
    return text;
}

// ---- DbQuery ----

DbQuery::DbQuery(DbConnection& connection) : connection_(&connection) { connection_->Attach(this); }

DbQuery::~DbQuery() {
    if (connection_) connection_->Detach(this);
}

DbConnection& DbQuery::Connection() const {
    if (!connection_) throw DbError(kClosedQuery);
    return *connection_;
}

std::unique_ptr<DbCursor> DbQuery::Prepare() {
    DbSession& session = Connection().Session();
    return ProviderCall(Connection(), [&] { return session.Prepare(U16ToUtf8(SQL.Text())); });
}

void DbQuery::Open() {
    Close();
    Start(Prepare());
}

void DbQuery::Open(const DbRowShaper& shaper) {
    Close();
    std::unique_ptr<DbCursor> cursor = Prepare();
    if (cursor->ColumnCount() >= shaper.Columns()) ProviderCall(Connection(), [&] { cursor->ShapeRows(shaper); });
    Start(std::move(cursor));
}

// Stands the prepared statement on its first row.
void DbQuery::Start(std::unique_ptr<DbCursor> cursor) {
    ProviderCall(Connection(), [&] {
        if (cursor->ColumnCount() == 0) {
            // As ADO does: the statement runs, but there is no row set to open.
            cursor->Step();
            Connection().Fail(kNoRowset);
        }
        eof_ = !cursor->Step();
    });
    cursor_ = std::move(cursor);
}

void DbQuery::Close() {
    cursor_.reset();
    eof_ = true;
}

bool DbQuery::Eof() const { return !cursor_ || eof_; }

void DbQuery::Next() {
    if (!cursor_) Connection().Fail(kClosedQuery);
    if (eof_) Connection().Fail(kNoCurrentRow);
    eof_ = true;  // stays so when the step fails
    ProviderCall(Connection(), [&] { eof_ = !cursor_->Step(); });
}

void DbQuery::First() {
    if (!cursor_) Connection().Fail(kClosedQuery);
    eof_ = true;  // stays so when the step fails
    ProviderCall(Connection(), [&] {
        cursor_->Rewind();
        eof_ = !cursor_->Step();
    });
}

std::int64_t DbQuery::ExecSQL() {
    Close();
    std::unique_ptr<DbCursor> cursor = Prepare();
    return ProviderCall(Connection(), [&] {
        while (cursor->Step()) {
        }
        return cursor->RowsAffected();
    });
}

int DbQuery::FieldCount() const { return cursor_ ? cursor_->ColumnCount() : 0; }

const DbCursor& DbQuery::Cursor() const {
    if (!cursor_) Connection().Fail(kClosedQuery);
    return *cursor_;
}

DbField DbQuery::Field(int index) const {
    if (index < 0 || index >= FieldCount())
        Connection().Fail(u"Item cannot be found in the collection corresponding to the requested name or ordinal.");
    return DbField(this, index);
}

void DbQuery::RowTextsInto(std::span<std::u16string> out) const {
    const DbCursor& cursor = Cursor();
    if (out.size() > static_cast<std::size_t>(cursor.ColumnCount()))
        Connection().Fail(u"Item cannot be found in the collection corresponding to the requested name or ordinal.");
    if (eof_) Connection().Fail(kNoCurrentRow);
    ProviderCall(Connection(), [&] { cursor.RowTexts(out); });
}

std::span<const unsigned char> DbQuery::ShapedRow() const {
    const DbCursor& cursor = Cursor();
    if (eof_) Connection().Fail(kNoCurrentRow);
    return cursor.ShapedRow();
}

DbField DbQuery::FindField(std::u16string_view name, bool& found) const {
    const int n = FieldCount();
    for (int i = 0; i < n; ++i) {
        if (EqualsNoCase(cursor_->ColumnName(i), name)) {
            found = true;
            return DbField(this, i);
        }
    }
    found = false;
    return DbField(this, -1);
}

DbField DbQuery::FieldByName(std::u16string_view name) const {
    bool found = false;
    DbField field = FindField(name, found);
    if (!found)
        Connection().Fail(u"Item cannot be found in the collection corresponding to the requested name or ordinal.");
    return field;
}

// ---- DbField ----

const DbCursor& DbField::Cursor() const {
    const DbCursor& cursor = query_->Cursor();
    if (index_ < 0 || index_ >= cursor.ColumnCount())
        query_->Connection().Fail(u"Item cannot be found in the collection corresponding to the requested name or ordinal.");
    return cursor;
}

const std::u16string& DbField::Name() const { return Cursor().ColumnName(index_); }

DbFieldKind DbField::Kind() const { return Cursor().ColumnKind(index_); }

const std::u16string& DbField::TypeName() const { return Cursor().ColumnType(index_); }

std::u16string DbField::AsText() const {
    std::u16string text;
    TextInto(text);
    return text;
}

void DbField::TextInto(std::u16string& out) const {
    out.clear();
    const DbCursor& cursor = Cursor();
    if (query_->Eof()) query_->Connection().Fail(kNoCurrentRow);
    ProviderCall(query_->Connection(), [&] { cursor.AppendText(index_, out); });
}

std::int64_t DbField::AsInteger() const {
    const DbCursor& cursor = Cursor();
    if (query_->Eof()) query_->Connection().Fail(kNoCurrentRow);
    return ProviderCall(query_->Connection(), [&] { return cursor.Integer(index_); });
}

bool DbField::IsNull() const {
    const DbCursor& cursor = Cursor();
    if (query_->Eof()) return true;
    return ProviderCall(query_->Connection(), [&] { return cursor.IsNull(index_); });
}
