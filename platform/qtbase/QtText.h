// The one conversion of texts at the Qt boundary: valid UTF-8 is shown as UTF-8, other bytes as Windows-1252.
#pragma once

#include "platform/classlib/String.h"

#include <QString>

QString AfxToQString(const char* psz);
QString AfxToQString(const CString& str);
// Text from Qt (typed by the user) is stored as UTF-8.
CString AfxFromQString(const QString& str);
