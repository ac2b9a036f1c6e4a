#pragma once

#include "host/UIDRef.h"
#include "platform/core/Value.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

// The run settings of one press of the run button: filled from the template, its data table
// and its data node, edited by the dialog "ActionData", read by the run, then dropped. It owns
// its texts and arrays; an empty text stands for none.
struct ActionData {
    host::UIDRef doc;                    // the template document
    std::string dataPath;                // the table's path
    std::string sheet;                   // the table's sheet, may be empty
    std::vector<std::string> keys;       // the table's column names
    std::int32_t numberOfRows = 0;       // records in the table
    std::int32_t maxFrameNumber = 0;     // first unbroken run of frame numbers; 0: none
    std::int32_t uniqueFrameNumbers = 0; // different frame numbers of 1 or more
    std::int32_t startNr = 0;            // first record of the run, from 1
    std::int32_t offset = 0;             // records per document copy
    std::int32_t copies = 0;             // document copies to make
    std::uint8_t rmvEmptyLines = 0;
    std::uint8_t cutAndStaple = 0;
    std::uint8_t openPDF = 0;
    std::uint8_t varDataOnly = 0;
    std::uint8_t mergeData = 0;        // stored with the settings; no run step reads it
    std::int32_t oversetAction = 0;    // 1 ask, 2 go on; 0 before first confirmed
    std::int32_t missingImgAction = 0; // the same for a missing image
    std::string pdfStyle;              // the PDF export preset; empty: a new document
    std::string background;            // the column of each record's background PDF
    std::string errMsg;                // string-table key of why no dialog was shown
    plat::Value rows;                  // the table's records
    std::int32_t pageCnt = 0;          // pages of the template
};

} // namespace qv
