#include "app/App.h"

// Help, About, the maker's web pages and the update check.

bool App::_EditAboutBrindle_Action() {
    return false;
}

bool App::_EditCheckForLatestVersion_Action() {
    return false;
}

bool App::_EditVisitWebsite_Action() {
    return false;
}

bool App::_EditHelp_Action() {
    return true;
}

void App::CheckForTheLatestVersion() {}
