// Qt's Japanese translation and the program icon.
#include "app/qt/AppLocale.h"

#include <QCoreApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QTranslator>
#include <utility>

namespace orvel {

namespace {

// The texts of Qt's file dialog that Qt's Japanese translation lacks: the type column of a
// folder still read "Folder". Asked before qtbase_ja; every other text falls through to it.
class MissingQtTexts final : public QTranslator {
 public:
  using QTranslator::QTranslator;
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char*, int) const override {
    if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
    static const std::pair<const char*, const char*> texts[] = {
        {"Folder", "フォルダ"}, {"Drive", "ドライブ"}, {"File", "ファイル"},
        {"%1 File", "%1 ファイル"}, {"Shortcut", "ショートカット"}, {"Alias", "エイリアス"}};
    for (const auto& [english, japanese] : texts)
      if (qstrcmp(source, english) == 0) return QString::fromUtf8(japanese);
    return {};
  }
};

}  // namespace

bool LoadJapaneseQtTranslation(QCoreApplication& app) {
  // qtbase_ja holds the standard buttons and dialogs; owned by the application.
  auto* translator = new QTranslator(&app);
  if (!translator->load(QStringLiteral("qtbase_ja"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete translator;
    return false;
  }
  QCoreApplication::installTranslator(translator);
  QCoreApplication::installTranslator(new MissingQtTexts(&app));
  return true;
}

void SubstituteWindowsFaces() {
  // The faces the program names (fixed-pitch ＭＳ ゴシック for texts in columns, the
  // proportional ＭＳ Ｐゴシック of windows) are the IPA fonts of the same kind on Linux.
  static const std::pair<const char*, const char*> faces[] = {
      {"ＭＳ ゴシック", "IPAGothic"}, {"ＭＳ Ｐゴシック", "IPAPGothic"},
      {"ＭＳ 明朝", "IPAMincho"}, {"ＭＳ Ｐ明朝", "IPAPMincho"}};
  for (const auto& [windows, ipa] : faces)
    QFont::insertSubstitution(QString::fromUtf8(windows), QString::fromUtf8(ipa));
}

QIcon ProgramIcon() { return QIcon(QStringLiteral(":/orvel/orvel.svg")); }

}  // namespace orvel
