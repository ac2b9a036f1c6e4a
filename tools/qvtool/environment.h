#pragma once

// What every verb finds in place: the built resources as the plug-in bundle (gBundle), its
// string table, and the built-in workbook application in the workspace.
void setupToolEnvironment();
