#pragma once

#include "runtime/BlockSource.h"
#include "runtime/Transcode.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// An input as the split reads it: a text in UTF-16 or UTF-32 (told by its
// byte-order mark, or by the zero bytes of its first "<") turned into UTF-8 as
// its bytes come, with its XML declaration saying so; and refused, before
// anything is made of it, where it is no GPX document: its first element
// (after a byte-order mark, the XML declaration, comments, processing
// instructions and a DOCTYPE), looked for in its first 64 KiB, must be
// "gpx", with or without a prefix. An empty input passes.
class CheckedSource : public BlockSource {
public:
    // shown: the input as an error names it.
    CheckedSource(std::shared_ptr<BlockSource> inner, std::string shown);

    void open() override;
    // The inner input's size, scaled to UTF-8 for a wider encoding (a
    // guess: the bars and the estimate follow it).
    int64_t size() const override;
    std::string_view nextBlock() override;
    void close() override;

    // After open(): the encoding it came in.
    TextEncoding encoding() const { return encoding_; }

private:
    std::shared_ptr<BlockSource> inner_;
    std::string shown_;
    TextEncoding encoding_ = TextEncoding::Utf8;
    std::optional<Transcoder> transcoder_;
    // The beginning read ahead by open(), given out first.
    std::string start_;
    bool startGiven_ = false;
    bool ended_ = false;
    std::string block_;
};

// What keeps text (UTF-8, from its start) from being a GPX document: ""
// where its first element is gpx (or the text is empty), else what it begins
// with as an error shows it: the first element's start („<kml“), or where
// there is none, its first characters („<?xml version="1.0"?>“), or its
// first bytes in hexadecimal where they are no text.
std::string NotGpxBecause(std::string_view text);
