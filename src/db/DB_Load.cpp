// Loading a sheet: the row count and its question, the SELECT of a table,
// view or synonym, the row fetch into a work record set built beside the slot,
// and the swap into the slot at the end, so that the old sheet stays whole
// while the new one is read.
#include "db/DB_Main.h"

#include <algorithm>
#include <cassert>
#include <climits>

#include "files/MyLog.h"
#include "model/CMyDB.h"
#include "model/ConditionList.h"
#include "platform/Clock.h"
#include "platform/MsgBox.h"
#include "platform/Text.h"
#include "settings/CMyGlobal.h"
#include "sql/CMySqlAnalyze.h"

namespace {

constexpr std::u16string_view kCaution = u"注意";
constexpr std::u16string_view kConfirm = u"確認";
constexpr int kHeadRows = 20;         // rows read before the progress window
constexpr std::size_t kOrderListMax = 250;
constexpr int kNumberByName = 15;     // longer number keys are ordered by name (they are read as text)
constexpr int kLimitCuDefault = 15000;
constexpr int kLimitViewDefault = 1000;

int LimitCu() { return MyGlobal ? MyGlobal->GetLimitCu() : kLimitCuDefault; }
int LimitView() { return MyGlobal ? MyGlobal->GetLimitView() : kLimitViewDefault; }

std::u16string NowText() { return StampDateTime(Now()); }

// A table's rows packed as the record set keeps them, on the thread that reads
// them (the store reads a big table ahead on threads of its own): the fetch
// then only stores each row.
class ReadRowShaper final : public DbRowShaper {
public:
    explicit ReadRowShaper(const CMyDB& db) : packer_(db) {}
    std::unique_ptr<DbRowShaper> Copy() const override { return std::make_unique<ReadRowShaper>(*this); }
    int Columns() const override { return packer_.Columns(); }
    void Shape(std::span<const std::string_view> texts, std::vector<unsigned char>& out) override { packer_.Pack(texts, out); }

private:
    CMyDBReadPacker packer_;
};

std::u16string ManyRowsQuestion(int total, int limit) {
    return u"データが多いですが全件出力します。\nよろしいですか？\n「はい」：全件出力(" + IntToU16(total) +
           u"件)\n「いいえ」：件数を絞って出力(" + IntToU16(limit) + u"件)";
}

}  // namespace

void AddFilterLines(DbSqlLines& sql, const CMyLine& lines) {
    sql.Add(u" where (");
    for (int i = 0; i < lines.GetCount(); ++i) sql.Add(lines.GetStr(i));
    sql.Add(u")");
}

int TDB::FindDB(std::u16string_view owner, std::u16string_view name, int mayTakeFree) {
    for (int i = 0; i < kSlots; ++i) {
        const CMyDB* db = slots_[static_cast<std::size_t>(i)].get();
        if (db && db->GetOwner() == owner && db->GetName() == name) return i;
    }
    if (mayTakeFree == 1) {
        for (int i = 0; i < kSlots; ++i)
            if (!slots_[static_cast<std::size_t>(i)]) return i;
    }
    return -1;
}

// The filter-line rule of the record set: one rule for the data module and the filter window.
bool TDB::HasWhere(const ConditionList* lines) { return ConditionApplies(lines); }

int TDB::MakeDB(int slot, std::optional<std::u16string_view> owner, std::optional<std::u16string_view> name,
                std::u16string_view alias, OBJ_TYPE type, int /*unused*/) {
    errFlag_ = 0;
    std::u16string ownerText, nameText, aliasText(alias);
    if (!owner || !name) {
        const CMyDB* current = GetMyDB(slot);
        if (!current) {
            MsgBox(kCaution, u"オブジェクト名を指定してください。", MsgStyle::OkExclamation);
            return -1;
        }
        ownerText = current->GetOwner();
        nameText = current->GetName();
        aliasText = current->GetAlias();
        type = current->GetType();
    } else {
        ownerText = *owner;
        nameText = *name;
    }
    startTime_ = NowText();
    endTime_.clear();
    stmtTime_.clear();

    // The alias names the sheet of a saved SQL only (its layout key); a table's
    // record set keeps none.
    int opened = 0;
    if (type == OBJ_MYSQL) {
        opened = OpenB(slot, ownerText, nameText, aliasText, type);
    } else {
        int total = 0, limit = 0;
        if (LimitCu() > 0) {
            const CMyDB* current = GetMyDB(slot);
            const ConditionList* where = current ? current->GetWhere() : nullptr;
            dbQuery.Close();
            dbQuery.SQL.Clear();
            dbQuery.SQL.Add(u"select count(*) as cu from ");
            dbQuery.SQL.Add(QuotedName(nameText));
            const bool condition = where && where->GetCount() > 0 && HasWhere(where);
            if (condition) AddFilterLines(dbQuery.SQL, *where);
            const bool counted = Guarded(DbFail::WithConditionHint(DbFail::RowCount, condition), dbQuery, [&] {
                dbQuery.Open();
                if (!dbQuery.Eof()) {
                    const std::int64_t cu = dbQuery.FieldByName(u"cu").AsInteger();
                    total = cu > INT_MAX ? INT_MAX : cu < 0 ? 0 : static_cast<int>(cu);
                }
                dbQuery.Close();
            });
            if (!counted) {
                dbQuery.Close();
                return -1;
            }
            if (total >= LimitCu() &&
                MsgBox(kConfirm, ManyRowsQuestion(total, LimitView()), MsgStyle::YesNoQuestion) != IDYES)
                limit = LimitView();
        }
        opened = Open(slot, ownerText, nameText, type, limit, total);
    }
    if (opened < 0) return -1;

    bool fetched = true;
    if (analyzer_ || objListKind_ >= 1) {
        // A multi-select run or an object list: every row by the fetch job.
        if (analyzer_) sectionNo_ = 0;
        if (fetchJob_) fetched = fetchJob_(slot, analyzer_.get());
    } else {
        int got = 0;
        for (int i = 0; i < kHeadRows; ++i) {
            got = Read(slot);
            if (got < 1) break;
        }
        if (got == 1) {
            if (fetchJob_) {
                fetched = fetchJob_(slot, nullptr);
            } else {
                FetchRest(slot, {}, {});
            }
        }
    }
    if (!fetched) {
        // A fetch that broke off unexpectedly is no complete sheet: the slot
        // keeps what it held, and the load fails.
        dbQuery.Close();
        workDB_.reset();
        loadSlot_ = 0;
        DropRun();
        return -1;
    }
    Close();
    return 0;
}

CMyDB* TDB::StartLoad(int slot, std::u16string_view owner, std::u16string_view name, OBJ_TYPE type) {
    if (workDB_) {
        MsgBox(kCaution, u"異常終了した恐れがあります。クリアして実行し直します。", MsgStyle::OkExclamation);
        workDB_.reset();
    }
    if (slot < 0 || slot >= kSlots) {
        MsgBox(kCaution, u"DB指定数を超えました。", MsgStyle::OkExclamation);
        return nullptr;
    }
    loadSlot_ = slot;
    DropRun();  // every load starts from clean run state whatever went before
    sectionNo_ = 0;
    workDB_ = std::make_unique<CMyDB>();
    workDB_->SetOwner(owner);
    workDB_->SetName(name);
    workDB_->SetType(type);
    workDB_->SetYear(IntToU16(Now().year));
    return workDB_.get();
}

int TDB::Open(int slot, std::u16string_view owner, std::u16string_view name, OBJ_TYPE type, int limit, int total) {
    if (!StartLoad(slot, owner, name, type)) return -1;
    if (ReadFieldDefs(workDB_.get(), name, type) <= 0 || workDB_->GetFieldCount() == 0) {
        MsgBox(kCaution, u"フィールドの取得に失敗しました。", MsgStyle::OkExclamation);
        workDB_.reset();
        return -2;
    }
    // The sheet being replaced keeps its changed widths: saved before the new
    // one reads them, not only when it goes.
    if (CMyDB* previous = GetMyDB(slot); previous && previous->IsLayoutChanged()) SaveLayout(previous);
    LoadLayout(workDB_.get());

    CMyDB& db = *workDB_;
    const CMyDB* previous = GetMyDB(slot);
    const ConditionList* lines = previous ? previous->GetWhere() : nullptr;
    const bool condition = lines && lines->GetCount() > 0 && HasWhere(lines);
    const bool opened = Guarded(DbFail::WithConditionHint(DbFail::Open, condition), dbQuery, [&] {
        // Order list: the primary key columns, ascending.
        db.ClearSortKeys();
        std::u16string order;
        for (int i = 0; i < db.GetFieldCount(); ++i) {
            const FIELD_REC& f = *db.GetField(i);
            if (f.key != 1) continue;
            const std::u16string item =
                u"," + (f.type == FIELD_NUMBER && f.dataLen > kNumberByName ? QuotedName(f.Name()) : IntToU16(i + 1));
            if (order.size() + item.size() > kOrderListMax) break;
            order += item;
            db.AddSortKey(i, 0);
        }
        if (order.empty()) db.AddSortKey(0, 0);

        dbQuery.Close();
        dbQuery.SQL.Clear();
        dbQuery.SQL.Add(u"select ");
        if (selFieldOn_ || convNeeded_) {
            for (int i = 0; i < db.GetFieldCount(); ++i) {
                const FIELD_REC& f = *db.GetField(i);
                dbQuery.SQL.Add(MakeSelectColumn(i, f.type, f.dataLen, f.Name()));
            }
        } else {
            dbQuery.SQL.Add(u" * ");
        }
        dbQuery.SQL.Add(u" from " + QuotedName(name) + u" ");

        if (lines && lines->GetCount() > 0) {
            ConditionList& copy = *db.GetWhere(1);
            for (int i = 0; i < lines->GetCount(); ++i) {
                const std::u16string_view line = lines->GetStr(i);
                if (!copy.SetStr(copy.GetCount(), line)) throw std::bad_alloc();
                if (IsHead(line, kSortLineHead)) {
                    const std::size_t at = line.find(kSortLineHead);
                    order = std::u16string(line.substr(at + kSortLineHead.size()));
                }
            }
            if (condition) AddFilterLines(dbQuery.SQL, *lines);
        }
        if (limit > 0) {
            dbQuery.SQL.Add(condition ? u" and " : u" where ");
            dbQuery.SQL.Add(u" rownum <= " + IntToU16(limit));
            db.SetLimit(limit);
            db.SetTotalCount(total);
        }
        // The count read before tells how many rows are coming.
        db.ReserveRows(limit > 0 ? std::min(limit, total) : total);
        dbQuery.SQL.Add(u" order by ");
        dbQuery.SQL.Add(order.empty() ? std::u16string(u"1") : order.substr(1));
        dbQuery.Open(ReadRowShaper(db));
    });
    if (!opened) {
        dbQuery.Close();
        workDB_.reset();
        return -1;
    }
    return 0;
}

std::u16string TDB::MakeSelectColumn(int index, FIELD_TYPE type, int dataLen, std::u16string_view name) const {
    std::u16string item = index == 0 ? u"" : u",";
    const std::u16string quoted = QuotedName(name);
    if (type == FIELD_DATE) {
        item += u"to_char(" + quoted + u", 'YYYY/MM/DD HH24:MI:SS') ";
    } else if (type == FIELD_TIMESTAMP) {
        item += u"to_char(" + quoted + u", 'YYYY/MM/DD HH24:MI:SS.FF') ";
    } else if (type == FIELD_NUMBER && dataLen >= 16) {
        item += u"to_char(" + quoted + u") ";
    } else {
        item += quoted;
    }
    return item;
}

int TDB::Read(int slot) {
    LogWrite(DbTrace::Read);
    if (slot < 0 || slot >= kSlots) return -1;
    if (!workDB_) return -2;
    CMyDB& db = *workDB_;
    int n = db.GetFieldCount();
    if (analyzer_ && curFieldCount_ >= 1) n = curFieldCount_;

    int result = 0;
    const bool read = Guarded(DbFail::Read, dbQuery, [&] {
        if (dbQuery.Eof()) return;
        if (const std::span<const unsigned char> row = dbQuery.ShapedRow(); !row.empty()) {
            if (db.StorePackedRow(row) != 0) throw std::bad_alloc();
        } else {
            db.NewRow();
            // Straight into the record's buffers: one call per row, no copy per value.
            const std::span<std::u16string> buffers = db.ReadBuffers();
            dbQuery.RowTextsInto(buffers.first(std::min(static_cast<std::size_t>(std::max(n, 0)), buffers.size())));
            db.FinishReadRow(n);
            if (db.StoreRow() != 0) throw std::bad_alloc();
        }
        dbQuery.Next();
        result = 1;
    });
    if (!read) {
        db.CancelEdit();
        db.SetReadStopped();
        return -1;
    }
    return result;
}

void TDB::ReadBreak(int slot) {
    LogWrite(DbTrace::ReadBreak);
    if (slot < kSlots && workDB_) workDB_->SetBreakRow();
}

int TDB::FetchRest(int slot, const std::function<bool()>& stop, const std::function<void(int)>& progress) {
    int processed = kHeadRows;
    for (;;) {
        const int got = Read(slot);
        if (got < 1) return got < 0 ? -1 : 0;
        ++processed;
        if (progress) progress(processed);
        if (stop && stop()) {
            ReadBreak(slot);
            return 1;
        }
    }
}

int TDB::Close() {
    LogWrite(DbTrace::Close);
    endTime_ = NowText();
    dbQuery.Close();
    if (!workDB_) return -1;
    DbFailure failure;
    const bool closed = TryDb([&] {
        CMyDB& db = *workDB_;
        if (analyzer_ && db.GetRecordCount() > 0) {
            db.LoadRow(0);
            db.SetValue(5, u"終了：" + endTime_);
            if (db.StoreRow() != 0) throw std::bad_alloc();
            db.SetStatusRow(0, true);
            db.SetSqlSheet(true);
        }
        if (objListKind_ > 0) db.SetObjListKind(objListKind_);
        assert(loadSlot_ >= 0 && loadSlot_ < kSlots);  // StartLoad took only a slot of the table
        std::unique_ptr<CMyDB>& target = slots_[static_cast<std::size_t>(loadSlot_)];
        if (target) {
            if (target->IsLayoutChanged()) SaveLayout(target.get());
            target.reset();
        }
        target = std::move(workDB_);
        DropRun();
    }, failure);
    if (!closed) {
        HandleDbError(DbFail::Close, dbQuery, failure);
        workDB_.reset();
        loadSlot_ = 0;
        DropRun();
        return -1;
    }
    return 0;
}

void TDB::DeleteDB(int slot) {
    if (slot < 0 || slot >= kSlots) return;
    std::unique_ptr<CMyDB>& target = slots_[static_cast<std::size_t>(slot)];
    if (!target) return;
    if (target->IsLayoutChanged()) SaveLayout(target.get());
    target.reset();
}
