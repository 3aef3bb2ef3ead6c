// CWebApp: the web browser's application object.
#pragma once

#include "framework/OleBase/OleBaseApp.h"

class CWebApp : public COleBaseApp {
public:
    CWebApp();

    BOOL InitInstance() override;

    // The folder of the disk cache below the home folder, created at start: "<home>\Application
    // Extensions\Web", and its "\Cache" folder when that one could be made.
    static void CreateWebFolders();
    // The cache settings of a first run; nothing is touched once "Cache Mode" exists.
    void WriteFirstRunSettings();
};
