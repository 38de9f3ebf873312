// The show's settings, read from "demo.xml" in the data folder: read
// and checked whole, the parsed document kept while the show runs. A file
// that cannot be used is refused with one line naming it and what is wrong.
#pragma once

#include <memory>
#include <string>

#include "demo/Configuration.h"

class XmlDocument;

class ShowSettings {
public:
    static const char* const fileName;

    // Reads from `folder` ("" for the working directory).
    explicit ShowSettings(const std::string& folder = "");
    ~ShowSettings();
    ShowSettings(const ShowSettings&) = delete;
    ShowSettings& operator=(const ShowSettings&) = delete;

    // Reads the file again; false, keeping the settings as they were, with
    // the one line written, when it cannot be used.
    bool read();
    bool isRead() const { return document != nullptr; }
    const Configuration& values() const { return settings; }
    // Drops the parsed document at the show's end.
    void release();
    // The file as messages name it: "demo.xml", or with its folder.
    std::string path() const;

private:
    bool fail(const std::string& what) const;

    std::string folder;
    std::unique_ptr<XmlDocument> document;
    Configuration settings;
};
