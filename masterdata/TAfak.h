#pragma once
// The VAT key register: every key set the law has had, each valid from its start date, with the
// names shown on screen and printed on invoices, the SZLAFEJ column of each key and the per-key
// accumulators of the invoice being totalled. One register lives for the whole program run; the
// screens and the print engine share it, so a caller re-selects the keys it needs (Activate or
// BuildUnion) right before using them.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class IniFile;

/// One VAT key of one period.
struct TAfa {
    QDate startDate;         ///< first day of the period the entry belongs to
    int key = 0;             ///< the VAT key: a rate in percent, or 0 / negative for the exempt cases
    QString longName;        ///< printed in the VAT summary; for keys below 1 overridable in BLV.INI
    QString column;          ///< the SZLAFEJ column holding the invoice's net amount of the key
    QString columnLabel;     ///< heading of that column in the invoice browser
    QString listText;        ///< text of the VAT drop-down lists; begins with the key's number
    QString shortName;       ///< short printed form: the key as text, or for keys below 1 from BLV.INI
    QString state;           ///< "N": current in its period; "R": kept only for late corrections
    QString builtInLongName; ///< the long name as registered, before any override
    QString code;            ///< legal abbreviation of an exempt case ("MAA", "AKK", ...); empty for rates
    double gross = 0;        ///< accumulator: gross amount of the key on the invoice being totalled
    double net = 0;          ///< accumulator: net amount of the key
    double vat = 0;          ///< accumulator: gross minus net for keys of 1 or more, otherwise 0

    /// The INI section of the entry's period: "AFA_" followed by the start date as yyyymmdd.
    QString section() const;
};

/// What the register takes from the settings record when it is built: the texts of section [INI]
/// of BLV.INI that name the exempt keys (defaults as in BLV.INI), the language list and the folders
/// where BLV.INI and the language files are found.
struct VatSettings {
    QString naStr = QStringLiteral("Nem ÁFA-s");                                        ///< NA_STR
    QString tmStr = QStringLiteral("T.M.");                                             ///< TM_STR
    QString tmStr2 = QStringLiteral("Tárgyi mentes");                                   ///< TM_STR2
    QString exportImport = QStringLiteral("Nemz.közlekedés/Export/Import -hoz kapcs."); ///< EXPORTIMPORT
    QString expImp = QStringLiteral("Közl/exp/imp");                                    ///< EXPIMP
    QString maaStr = QStringLiteral("MAA");                                             ///< MAA_STR
    QString mentesAfaAlol = QStringLiteral("Ment.ÁFA alól");                            ///< MENTESAFAALOL
    /// The NYELVEK language names; each name L has its language file "L.ini".
    QStringList languages = {QStringLiteral("MAGYAR"), QStringLiteral("ANGOL"), QStringLiteral("NÉMET")};
    /// The company folder; empty when there is none (BLV.INI and the language files are then taken
    /// from the program folder only).
    QString companyFolder;
    /// The program folder, also the folder of the update overlays; empty means programFolder().
    QString programFolder;
};

/// The register. It owns its entries; the active list points into them.
class TAfak {
public:
    /// An empty register holding a copy of `settings`.
    explicit TAfak(VatSettings settings);
    ~TAfak();
    TAfak(const TAfak&) = delete;
    TAfak& operator=(const TAfak&) = delete;

    /// Registers the whole built-in history of key sets, period by period, with the names completed
    /// from BLV.INI and written into every language file (see AddKey). Called once on an empty
    /// register, after the settings are read. The active list stays empty until Activate.
    void Build();

    /// Sets the start date given to the entries added next.
    void SetPeriodStart(const QDate& start);
    /// Appends an entry of the current period; its short name is the key as text and its
    /// accumulators are 0. For a key below 1 the short and long names are then taken from the
    /// period's section of BLV.INI (company folder, else program folder, update overlays applied),
    /// defaulting to the names inherited from the previous period where that one was renamed, and
    /// the key's names are written into each language file so that every name stands there for
    /// translation. Missing files leave the built-in names in force.
    void AddKey(int key, const QString& longName, const QString& state, const QString& code,
                const QString& listText, const QString& columnLabel, const QString& column);

    /// Makes the active list the entries of the period in force on `date` (the latest start date
    /// not after it), in registration order, and zeroes their accumulators. Before the first
    /// period, or for an invalid date, the active list is empty.
    void Activate(const QDate& date);
    /// Makes the active list one entry per distinct key over all periods (the first registered
    /// entry of each key): 0 and the rates in ascending order, then -1, -2, -3 ... Zeroes their
    /// accumulators. This is the set of every SZLAFEJ VAT column that can exist.
    void BuildUnion();

    /// True when an entry of the active list has `key`.
    bool IsValidKey(int key) const;
    /// The state ("N" or "R") of the last entry of the active list with `key`; empty when none.
    QString KeyState(int key) const;
    /// The last entry of the active list with `key`, or nullptr.
    TAfa* FindActive(int key) const;

    /// The active list, in order (entries owned by the register; accumulators may be changed).
    const QList<TAfa*>& Active() const { return active_; }
    /// Every entry in registration order.
    QList<const TAfa*> Entries() const;
    const VatSettings& Settings() const { return settings_; }

    /// Writes ROVIDNEV<key> and HOSSZUNEV<key> (short and long name) of every entry below key 1
    /// into `ini`, in the section of the entry's period, for the users to edit. Does not save.
    void SaveNames(IniFile& ini) const;
    /// The start-up's writing of the names: opens BLV.INI of the company folder (the program
    /// folder's when the company has none), writes the names, applies the update overlays and
    /// saves. False with `error` when the file could not be written.
    bool SaveNamesToMainIni(QString* error = nullptr) const;

    /// The path of BLV.INI the names are read from and saved to.
    QString MainIniPath() const;

private:
    enum class NameFile { Main, Hungarian, Other };
    void inheritDefaults(const IniFile& ini, NameFile kind, const TAfa& entry, QString& longDefault,
                         QString& shortDefault) const;
    QString shortNameDefault(const TAfa& entry) const;
    QString languageFilePath(const QString& language) const;
    QString overlayFolder() const;

    VatSettings settings_;
    QDate periodStart_;
    std::vector<std::unique_ptr<TAfa>> entries_;
    QList<TAfa*> active_;
};
