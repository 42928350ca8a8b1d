/*
 * Builds the VAT key register from a built-in table of variants and a list of periods. Build walks
 * the periods in date order, and AddKey creates each entry. For keys below 1, AddKey completes the
 * names from BLV.INI, inheriting renamed names from the previous period, and seeds every language
 * file. Activate and BuildUnion then fill the shared active list, whose accumulators the callers
 * use. Lookups and SaveNames read that state.
 */
#include "TAfak.h"

#include "FileLookup.h"
#include "IniFile.h"
#include "IniOverlay.h"
#include "ProgramFolder.h"

#include <QFileInfo>

#include <algorithm>

namespace {

const QString kMainIni = QStringLiteral("BLV.INI");
const QString kHungarian = QStringLiteral("MAGYAR");

QString longNameKey(int key) {
    return QStringLiteral("HOSSZUNEV") + QString::number(key);
}
QString shortNameKey(int key) {
    return QStringLiteral("ROVIDNEV") + QString::number(key);
}

QString dateText(const QDate& d) {
    return d.toString(QStringLiteral("yyyyMMdd"));
}

// `name` in `preferred` when it exists there, else in `fallback` (where it is created when written).
QString firstExisting(const QString& preferred, const QString& fallback, const QString& name) {
    // With no company folder, the file is looked up in the fallback folder only.
    if (!preferred.isEmpty()) {
        const QString p = findFile(preferred, name);
        if (QFileInfo(p).isFile()) return p;
    }
    return findFile(fallback, name);
}

// One way a key is registered: the columns of the key table of the history below.
struct Variant {
    int key;
    QString longName;
    QString code;
    QString listText;
    QString columnLabel;
    QString column;
    QString state;
};

struct Period {
    QDate start;
    // Each name must match an entry of the variants table in Build. A trailing digit marks another
    // wording or state of a key already listed.
    const char* variants; // variant names in registration order, separated by blanks
};

// The key sets in force over the years. A period replaces the one before it as a whole.
const Period kPeriods[] = {
    {QDate(1900, 1, 1), "A B C D E"},
    {QDate(2004, 1, 1), "A B C F G E"},
    {QDate(2004, 5, 1), "H A B2 C2 F G E"},
    {QDate(2005, 1, 1), "I J K L M N O F2 G E"},
    {QDate(2006, 1, 1), "I J K L M N O F2 G P"},
    {QDate(2007, 1, 1), "Q I J K L M N O F2 P"},
    {QDate(2009, 7, 1), "Q I J K L M N O F2 S P2 E"},
    {QDate(2010, 1, 1), "T Q I J K L2 M N O F2 S P2 E"},
    // 27% from 2012; 25% is kept for late corrections of earlier supplies, as 20% was in 2009.
    {QDate(2012, 1, 1), "T Q I J K L2 M N O F2 S U E2"},
};

} // namespace

// A start date of 2004-05-01 gives "AFA_20040501". The same section name is used in BLV.INI and in
// every language file.
QString TAfa::section() const {
    return QStringLiteral("AFA_") + dateText(startDate);
}

TAfak::TAfak(VatSettings settings) : settings_(std::move(settings)) {}

TAfak::~TAfak() = default;

QString TAfak::overlayFolder() const {
    return settings_.programFolder.isEmpty() ? programFolder() : settings_.programFolder;
}

QString TAfak::MainIniPath() const {
    return firstExisting(settings_.companyFolder, overlayFolder(), kMainIni);
}

QString TAfak::languageFilePath(const QString& language) const {
    return firstExisting(settings_.companyFolder, overlayFolder(), language + QStringLiteral(".ini"));
}

void TAfak::Build() {
    const VatSettings& s = settings_;
    const QString n = QStringLiteral("N"), r = QStringLiteral("R");
    // Variants sharing a key differ in names or state. For example, E and E2 are both 25%, but E2
    // has state "R".
    const struct {
        const char* name;
        Variant v;
    } variants[] = {
        {"A", {-2, "ÁKK", {}, "-2 Nem ÁFA-s", s.naStr, "SZNAFA", n}},
        {"B", {-1, s.tmStr, {}, "-1 Tárgyi mentes", s.tmStr2, "SZTM", n}},
        {"B2", {-1, s.tmStr2, {}, "-1 Tárgyi mentes", s.tmStr2, "SZTM", n}},
        {"C", {0, "0%", {}, "0%", "Nettó 0%", "SZN0", n}},
        {"C2", {0, s.exportImport, {}, "0%", "Nettó 0%", "SZN0", n}},
        {"D", {12, "12%", {}, "12%", "Nettó 12%", "SZN12", n}},
        {"E", {25, "25%", {}, "25%", "Nettó 25%", "SZN25", n}},
        {"E2", {25, "25%", {}, "25%", "Nettó 25%", "SZN25", r}},
        {"F", {5, "5%", {}, "5%", "Nettó 5%", "SZN5", n}},
        {"F2", {5, " 5%", {}, "5%", "Nettó 5%", "SZN5", n}},
        {"G", {15, "15%", {}, "15%", "Nettó 15%", "SZN15", n}},
        {"H", {-3, s.maaStr, {}, "-3 Mentes az ÁFA alól (EU)", s.mentesAfaAlol, "SZMA", n}},
        {"I",
         {-6, "Mentes az ÁFA alól (MAA)", "MAA", "-6 Mentes az ÁFA alól", "Mentes az ÁFA alól", "SZMNT6", n}},
        {"J", {-5, "ÁFA körön kivüli (AKK)", "AKK", "-5 ÁFA körön kivüli", "ÁFA körön kivüli", "SZMNT5", n}},
        {"K",
         {-4, "Az adót a vevő fizeti (AVF)", "AVF", "-4 Az ÁFA-t a vevő fizeti", "Adót a vevő fizeti",
          "SZMNT4", n}},
        {"L",
         {-3, "Adómentes közösségi értékesítés (AKÉ)", "AKÉ", "-3 Adómentes közösségi értékesítés",
          "Adóment.köz.ért.", "SZMA", n}},
        {"L2",
         {-3, "Adómentes közösségi termékért. (AKÉ)", "AKÉ", "-3 Adómentes közösségi termékért.",
          "Adóment.köz.termért.", "SZMA", n}},
        {"M",
         {-2, "Áfa tv. területi hatályán kívül (ÁTHK)", "ÁTHK", "-2 Áfa tv. területi hatályán kívül", s.naStr,
          "SZNAFA", n}},
        {"N", {-1, "Tárgyi mentes (TM)", "TM", "-1 Tárgyi mentes", s.tmStr2, "SZTM", n}},
        {"O",
         {0, "Exp/Imp/Nemz. közl. kapcs. szolg. (E/I)", "E/I", "0% Exp/Imp/Nemz. köz. kapcs. szolg.",
          "Nettó 0%", "SZN0", n}},
        {"P", {20, "20%", {}, "20%", "Nettó 20%", "SZN20", n}},
        {"P2", {20, "20%", {}, "20%", "Nettó 20%", "SZN20", r}},
        {"Q",
         {-7, "Különbözet szrt. ÁFA (KLB)", "KLB", "-7 Különbözet szrt. ÁFA", "Különbözet szrt. ÁFA",
          "SZMNT7", n}},
        {"S", {18, "18%", {}, "18%", "Nettó 18%", "SZN18", n}},
        {"T",
         {-8, "Adómentes közösségi szolgáltatás (AKS)", "AKS", "-8 Adómentes közösségi szolgáltatás",
          "Adóment.köz.szolg.", "SZMNT8", n}},
        {"U", {27, "27%", {}, "27%", "Nettó 27%", "SZN27", n}},
    };

    // Periods go in ascending date order, so when AddKey runs, entries_ holds every earlier period
    // for inheritDefaults to look back on.
    for (const Period& p : kPeriods) {
        SetPeriodStart(p.start);
        for (const QString& name : QString::fromLatin1(p.variants).split(QLatin1Char(' '))) {
            const auto it = std::find_if(std::begin(variants), std::end(variants),
                                         [&](const auto& v) { return name == QLatin1String(v.name); });
            // In a debug build an unknown name stops here; otherwise it is skipped.
            Q_ASSERT(it != std::end(variants));
            if (it == std::end(variants)) continue;
            const Variant& v = it->v;
            AddKey(v.key, v.longName, v.state, v.code, v.listText, v.columnLabel, v.column);
        }
    }
}

void TAfak::SetPeriodStart(const QDate& start) {
    periodStart_ = start;
}

QString TAfak::shortNameDefault(const TAfa& entry) const {
    // A key with a legal code is named by it; -5 gives "AKK". A codeless key below -3 gets its
    // number in brackets, so -4 would give "(4)".
    if (!entry.code.isEmpty()) return entry.code;
    switch (entry.key) {
    case -3:
        return settings_.maaStr;
    case -2:
        return QStringLiteral(" - ");
    case -1:
        return settings_.tmStr;
    case 0:
        return settings_.expImp;
    default:
        return QLatin1Char('(') + QString::number(std::abs(entry.key)) + QLatin1Char(')');
    }
}

void TAfak::inheritDefaults(const IniFile& ini, NameFile kind, const TAfa& entry, QString& longDefault,
                            QString& shortDefault) const {
    // The Hungarian language file never inherits; its names stay as built in or as stored.
    if (kind == NameFile::Hungarian) return;

    // The period right before the entry's own.
    const QString own = dateText(entry.startDate);
    QString previous;
    for (const auto& e : entries_) {
        const QString d = dateText(e->startDate);
        // yyyyMMdd text compares in date order, so this finds the latest start date before the
        // entry's own.
        if (d < own && d > previous) previous = d;
    }
    if (previous.isEmpty()) return;

    const auto first = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const auto& e) { return dateText(e->startDate) == previous; });
    const auto earlier =
        std::find_if(first, entries_.end(), [&](const auto& e) { return e->key == entry.key; });
    if (earlier == entries_.end() || (*earlier)->key >= 1) return;
    const TAfa& prev = **earlier;

    // Only a name of the same legal case is carried over, and from BLV.INI only one the user renamed.
    if (prev.code != shortDefault) return;
    if (kind == NameFile::Main) {
        if (prev.longName == prev.builtInLongName) return;
        // BLV.INI gets its sections only after the build (SaveNames), so the earlier period's section
        // may be missing; its entry then holds what it inherited itself, and a rename carries on
        // through every later period rather than stopping after one.
        longDefault = ini.readString(prev.section(), longNameKey(entry.key), prev.longName);
        shortDefault = ini.readString(prev.section(), shortNameKey(entry.key), prev.shortName);
        return;
    }
    // A language file defaults to the earlier period's names only when that section holds them;
    // otherwise the entry's own names stay.
    longDefault = ini.readString(prev.section(), longNameKey(entry.key), longDefault);
    shortDefault = ini.readString(prev.section(), shortNameKey(entry.key), shortDefault);
}

void TAfak::AddKey(int key, const QString& longName, const QString& state, const QString& code,
                   const QString& listText, const QString& columnLabel, const QString& column) {
    // Entries live on the heap, so pointers held in active_ stay valid while the vector grows.
    auto entry = std::make_unique<TAfa>();
    TAfa& e = *entry;
    e.startDate = periodStart_;
    e.key = key;
    e.longName = longName;
    e.builtInLongName = longName;
    e.column = column;
    e.columnLabel = columnLabel;
    e.listText = listText;
    // A rate keeps its number as its short name, for example 27 gives "27". Only keys below 1 read
    // names from files.
    e.shortName = QString::number(key);
    e.state = state;
    e.code = code;

    if (key < 1) {
        const QString section = e.section();
        QString longDefault = longName;
        QString shortDefault = shortNameDefault(e);

        const IniFile main = openSettingsFile(MainIniPath(), overlayFolder());
        inheritDefaults(main, NameFile::Main, e, longDefault, shortDefault);
        // A name stored in the period's own section beats both the built-in and the inherited
        // default.
        e.longName = main.readString(section, longNameKey(key), longDefault);
        e.shortName = main.readString(section, shortNameKey(key), shortDefault);

        // Every language file gets every name to translate; what stands there is not used here.
        for (const QString& language : settings_.languages) {
            IniFile file = openSettingsFile(languageFilePath(language), overlayFolder());
            const NameFile kind = language.compare(kHungarian, Qt::CaseInsensitive) == 0 ? NameFile::Hungarian
                                                                                         : NameFile::Other;
            // Language files start from the built-in names, not from what BLV.INI gave. A
            // translation is kept when present, and a missing key is written with its default.
            QString langLong = longName;
            QString langShort = shortNameDefault(e);
            inheritDefaults(file, kind, e, langLong, langShort);
            file.writeString(section, shortNameKey(key),
                             file.readString(section, shortNameKey(key), langShort));
            file.writeString(section, longNameKey(key), file.readString(section, longNameKey(key), langLong));
            if (file.isModified()) (void)file.save(); // a file that cannot be written keeps its old names
        }
    }
    entries_.push_back(std::move(entry));
}

void TAfak::Activate(const QDate& date) {
    active_.clear();
    if (!date.isValid()) return;
    QDate start;
    for (const auto& e : entries_)
        if (e->startDate <= date && (!start.isValid() || e->startDate > start)) start = e->startDate;
    if (!start.isValid()) return;
    for (const auto& e : entries_) {
        if (e->startDate != start) continue;
        // Accumulators are zeroed so the totals of one invoice never carry into the next.
        e->gross = e->net = e->vat = 0;
        active_.append(e.get());
    }
}

void TAfak::BuildUnion() {
    active_.clear();
    for (const auto& e : entries_) {
        // IsValidKey searches the list being built, so only the first registered entry of each key
        // is taken.
        if (IsValidKey(e->key)) continue;
        e->gross = e->net = e->vat = 0;
        active_.append(e.get());
    }
    // 0 and the rates ascending, then the exempt cases -1, -2, -3 ...
    const auto order = [](const TAfa* e) { return e->key >= 0 ? e->key : 1000 - e->key; };
    std::stable_sort(active_.begin(), active_.end(),
                     [&](const TAfa* a, const TAfa* b) { return order(a) < order(b); });
}

TAfa* TAfak::FindActive(int key) const {
    // Scanning backwards returns the last entry with the key.
    for (auto it = active_.crbegin(); it != active_.crend(); ++it)
        if ((*it)->key == key) return *it;
    return nullptr;
}

bool TAfak::IsValidKey(int key) const {
    return FindActive(key) != nullptr;
}

QString TAfak::KeyState(int key) const {
    const TAfa* e = FindActive(key);
    return e ? e->state : QString();
}

QList<const TAfa*> TAfak::Entries() const {
    QList<const TAfa*> all;
    all.reserve(qsizetype(entries_.size()));
    for (const auto& e : entries_)
        all.append(e.get());
    return all;
}

void TAfak::SaveNames(IniFile& ini) const {
    for (const auto& e : entries_) {
        // Rates are skipped; their short name is the key itself and their long name is never read
        // from a file.
        if (e->key >= 1) continue;
        ini.writeString(e->section(), shortNameKey(e->key), e->shortName);
        ini.writeString(e->section(), longNameKey(e->key), e->longName);
    }
}

bool TAfak::SaveNamesToMainIni(QString* error) const {
    IniFile ini(MainIniPath());
    // The names are written first and the update overlays applied afterwards, before a single
    // save.
    SaveNames(ini);
    applyUpdateOverlays(ini, overlayFolder());
    if (ini.save()) return true;
    if (error) *error = ini.errorString();
    return false;
}
