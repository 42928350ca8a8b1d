#pragma once
// The settings record: one instance for the whole run, filled at start-up from the company's
// "BLV.INI", the language list "NYELVEK.INI" and the Hungarian texts "MAGYAR.INI". Field names are
// the settings keys; texts are cut to the widths the files allow.
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

/// The invoice numbers of a payment method: start <= number < limit.
struct NumberRange {
    qint64 start = 1;
    qint64 limit = 999999999;
    bool operator==(const NumberRange&) const = default;
};

/// True for the switch letter "I".
inline bool isYes(const QString& value) { return value == QLatin1String("I"); }

struct Tini {
    static constexpr int kMethods = 10; ///< payment method codes 0-9 with their own first number
    static constexpr int kBanks = 21;   ///< BANK0-BANK20
    static constexpr qint64 kNoLimit = 999999999;

    // [INI] of "BLV.INI" (and of the language files, where they hold the key).
    QString SZNEV1 = QStringLiteral("Számla kibocsátó neve 1"); // 50
    QString SZNEV2 = QStringLiteral("Számla kibocsátó neve 2"); // 50
    QString SZNEV3 = QStringLiteral("Számla kibocsátó neve 3"); // 50
    QString BANK = QStringLiteral("Számla kibocsátó bankja");   // 50
    QString ADOSZ = QStringLiteral("Számla kibocsátó adószáma"); // 50
    QString BETUJEL;                                             // 10
    int BIZSZAMW = 7;
    QString EUADOSZ = QStringLiteral("Számla kibocsátó Eu. adószáma");
    QString EUADOSZ_STR = QStringLiteral("Eu. adósz.:");
    QString ELSO_PLD_STR = QStringLiteral("ELSÖ, EREDETI PÉLDÁNY");
    QString MASOD_PLD_STR;
    QString MASOLAT_STR = QStringLiteral("Másolat");
    /// "[SZLASZAM]" stands for the number of the cancelled invoice.
    QString STORNOZO_STR = QStringLiteral("[SZLASZAM] számla stornója");
    QString TERVEZET = QStringLiteral("I"); // switch
    // [PRNINI]
    QString FASTPRINT = QStringLiteral("I");     // switch
    QString NEGYSZOGVONAL = QStringLiteral("N"); // switch
    bool UTSOMAGYAR = false;                     // numeric 1/0, written only by the style dialog
    // [INI]
    QString FTAFAKELL = QStringLiteral("I"); // switch, trimmed and upper-cased
    int CIKKNEVHOSSZ = 35;
    QString ELOLEG_STR = QStringLiteral("ELŐLEG SZÁMLA");
    QString VEGSZAMLA_STR = QStringLiteral("VÉGSZÁMLA");
    QString SZLASZAM0 = QStringLiteral("0000001"); // 20
    int DEFFIZMOD = 1;
    int DEFSZKAT = 1;
    QString SZLA_STR = QStringLiteral("SZÁMLA");  // 40
    QString TERV_STR = QStringLiteral("TERVEZET"); // 40
    QString JOV_STR = QStringLiteral("STORNO");    // 40
    QString TM_STR = QStringLiteral("T.M.");       // 10
    QString TM_STR2 = QStringLiteral("Tárgyi mentes"); // 40
    QString MAA_STR = QStringLiteral("MAA");
    QString MENTESAFAALOL = QStringLiteral("Ment.ÁFA alól");
    QString EXPIMP = QStringLiteral("Közl/exp/imp");
    QString EXPORTIMPORT = QStringLiteral("Nemz.közlekedés/Export/Import -hoz kapcs.");
    QString NA_STR = QStringLiteral("Nem ÁFA-s"); // 40
    QString DOCU = QStringLiteral("SZLA");        // 20
    QString SPEDITOR = QStringLiteral("N");       // 1 letter
    // [INi]
    QString Str1 = QStringLiteral("Árú megnevezés/Description of goods:"); // 40
    QString Str2 = QStringLiteral("Konténer számok/Contenernos:");         // 40
    QString Str3 = QStringLiteral("Mennyiség/Quantity:");                  // 40
    QString Str4;                                                          // 40
    QString Str5;                                                          // 40
    // [INI]
    QString Egysar = QStringLiteral("I");                                // switch
    QString Mennyiseg = QStringLiteral("I");                             // switch
    QString PBSETUPENABLE = QStringLiteral("N");                         // switch
    QString FOLYTATSTR = QStringLiteral("Folytatás a köv. lapon");      // 40
    QString FOLYTATASSTR = QStringLiteral("Folytatás");                  // 40
    QString PARTBRLAST = QStringLiteral("N");                            // 1 letter
    QString CIKKBRLAST = QStringLiteral("N");                            // 1 letter
    QString SZLABRLAST = QStringLiteral("I");                            // 1 letter
    int PRNPLD = 2;
    QString EGYEDIFOCIM = QStringLiteral("N"); // switch
    bool CIMLETKER = false;                    // numeric 1/0

    /// The invoice languages, from "NYELVEK.INI", in order.
    QStringList languages;
    /// BANK0-BANK20 of "BLV.INI"; an empty key leaves its entry empty (see bankLine()).
    std::array<QString, kBanks> banks;
    /// The effective first invoice number of each payment method code: SZLASZAM0_n, or SZLASZAM0
    /// when that key is missing or "-NINCS-".
    std::array<QString, kMethods> firstNumbers;
    /// The invoice number range of each payment method code (computeNumberRanges()).
    std::array<NumberRange, kMethods> numberRanges;
    /// The free name=value lines of [SETUPLABEL] of the language file read last.
    QList<QPair<QString, QString>> setupLabels;

    /// Set by the start-up from "ABNEV.INI".
    QString HOST;
    QString BEGINABNEV;
    /// The workstation number of this machine (see WorkstationNumber.h).
    int workstationNumber = 0;

    /// The company's bank account as printed on an invoice of payment method `method`: BANK<method>
    /// when set, else BANK20, else BANK as it stands now. BANK is the one bank account of the
    /// company: "BLV.INI"'s value, replaced by the language file read last (where the company
    /// data screen writes it) unless that still holds the shipped placeholder text.
    QString bankLine(int method) const;

    // ---- Reading -------------------------------------------------------------------------------
    // Every file is found in any capitalisation and opened with its update overlays from the
    // program folder. Failed saves are appended to `saveErrors` (the values read stay in force).

    /// The start-up's reading of the company settings, in order: the language list, the company's
    /// "BLV.INI", the number ranges, then `afterRanges` (where the start-up builds the VAT register
    /// and writes its names into mainIniPath()), then the Hungarian texts.
    void readCompanySettings(const QString& programFolder, const QString& companyFolder,
                             const std::function<void()>& afterRanges = {}, QStringList* saveErrors = nullptr);

    /// Reads "NYELVEK.INI" of the program folder ([INI] NYELVEK, comma-separated, default
    /// "MAGYAR,ANGOL,NÉMET") into `languages` and writes the key back.
    void readLanguageList(const QString& programFolder, QStringList* saveErrors = nullptr);

    /// Reads every key of "BLV.INI" of the company folder (defaults for missing keys, texts cut to
    /// their widths), the bank list and the first numbers, and writes back the keys it keeps in the
    /// file: all but BETUJEL, BANK0-BANK20, SZLASZAM0_0-SZLASZAM0_9, [INi] Str1-Str5, Egysar,
    /// Mennyiseg, FOLYTATSTR, FOLYTATASSTR and [PRNINI] UTSOMAGYAR.
    void readCompanyFile(const QString& programFolder, const QString& companyFolder,
                         QStringList* saveErrors = nullptr);

    /// Computes `numberRanges` from `firstNumbers`.
    void computeNumberRanges();

    /// Reads a language text file over the record: the texts of [INI] and [INi] that it holds
    /// replace the record's (a missing key keeps the record's value; so does a BANK that is still
    /// the placeholder "Számla kibocsátó bankja", so an account given in "BLV.INI" stays in
    /// force), [SETUPLABEL] is collected.
    /// Every key is then written back with the record's value, except EUADOSZ and PRNPLD. A
    /// missing file is created.
    void readLanguageFile(const QString& path, const QString& programFolder, QStringList* saveErrors = nullptr);

    /// Reads "MAGYAR.INI" (company folder, else program folder) as a language text file: after
    /// "BLV.INI" at start-up, and again before the invoice and article windows open.
    void readHungarianTexts(const QString& programFolder, const QString& companyFolder,
                            QStringList* saveErrors = nullptr);

    /// Stores UTSOMAGYAR (the style dialog's "Vegyes nyelvü példányok nyomtatása") in the record
    /// and as [PRNINI] UTSOMAGYAR (1/0) in the company's "BLV.INI". False, with `error`, when the
    /// file cannot be written.
    bool saveUtsomagyar(const QString& programFolder, const QString& companyFolder, bool value,
                        QString* error = nullptr);

    // ---- File names ----------------------------------------------------------------------------

    /// The language text file of `language` ("MAGYAR" -> "MAGYAR.INI"): in the company folder
    /// when it exists there, else in the program folder (existing or not).
    static QString languageFilePath(const QString& programFolder, const QString& companyFolder,
                                    const QString& language);
    /// The main settings file the VAT names go into: the company's "BLV.INI" when it exists, else
    /// the program folder's.
    static QString mainIniPath(const QString& programFolder, const QString& companyFolder);
};

/// The ranges of the ten first numbers: start = the decimal value of the text (1 when it is not a
/// number); limit = the smallest start of the ten greater than it, or 999999999 when none is.
std::array<NumberRange, Tini::kMethods> computeNumberRanges(const std::array<QString, Tini::kMethods>& firstNumbers);
