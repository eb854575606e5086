#include "app/CAboutDlg.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "app/CommandIds.h"
#include "resources/AppIcon.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("CAboutDlg"));
  setWindowTitle(QString::fromUtf8("Pelmoraのﾊﾞｰｼﾞｮﾝ情報"));
  setModal(true);

  auto* icon = new QLabel(this);
  icon->setPixmap(res::appIcon().pixmap(32, 32));
  auto* version = new QLabel(QStringLiteral("Pelmora Version 0.8"), this);
  version->setTextFormat(Qt::PlainText);
  auto* description = new QLabel(QString::fromUtf8("ZYR アニメーション ビューア"), this);

  m_link = new QLabel(this);
  m_link->setObjectName(QStringLiteral("IDC_HOMEPAGE_LINK"));
  m_link->setProperty("commandId", cmd::IDC_HOMEPAGE_LINK);
  m_link->setTextFormat(Qt::RichText);
  m_link->setText(QString::fromUtf8("<a href=\"guide\">Pelmora ユーザーガイド</a>"));
  m_link->setToolTip(guideUrl().toString());
  m_link->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
  m_link->setCursor(Qt::PointingHandCursor);
  connect(m_link, &QLabel::linkActivated, this, [this] { OnClickedLink(); });

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* layout = new QGridLayout(this);
  layout->addWidget(icon, 0, 0, 3, 1, Qt::AlignTop);
  layout->addWidget(version, 0, 1);
  layout->addWidget(ok, 0, 2, Qt::AlignRight | Qt::AlignTop);
  layout->addWidget(description, 1, 1, 1, 2);
  layout->addWidget(m_link, 2, 1, 1, 2);
  layout->setColumnStretch(1, 1);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

QUrl CAboutDlg::guideUrl() { return QUrl(QStringLiteral(PELMORA_GUIDE_URL)); }

void CAboutDlg::OnClickedLink() { QDesktopServices::openUrl(guideUrl()); }
