#pragma once
#include <cstddef>
#include <iterator>
#include <memory>

#include "logview/LogIndex.h"
#include "logview/dateBlock.h"
#include "platform/runtime/TextInputStream.h"

// The page's date index as a list of dateBlock: entry k is run k of the shared index, its
// date read from the log through the page's stream when the entry is made. Empty until
// the page indexes its log. Used on the page's session thread only.
class BlockList {
public:
    BlockList() = default;
    BlockList(std::shared_ptr<const LogIndex> index, platform::TextInputStream& stream)
        : index_(std::move(index)), stream_(&stream) {}

    std::size_t size() const { return index_ ? index_->RunCount() : 0; }
    bool empty() const { return size() == 0; }
    dateBlock operator[](std::size_t k) const;
    // OutOfBoundsException past the end.
    dateBlock at(std::size_t k) const;
    // The date of entry k alone.
    std::string DateOf(std::size_t k) const;
    // One past the last byte of entry k's run.
    std::uint64_t EndOf(std::size_t k) const { return index_->RunEnd(k); }
    const std::shared_ptr<const LogIndex>& Index() const { return index_; }
    platform::TextInputStream& Stream() const { return *stream_; }

    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = dateBlock;
        using difference_type = std::ptrdiff_t;
        using pointer = void;
        using reference = dateBlock;
        iterator(const BlockList& list, std::size_t k) : list_(&list), k_(k) {}
        dateBlock operator*() const { return (*list_)[k_]; }
        iterator& operator++() {
            ++k_;
            return *this;
        }
        bool operator==(const iterator& other) const { return k_ == other.k_; }

    private:
        const BlockList* list_;
        std::size_t k_;
    };
    iterator begin() const { return {*this, 0}; }
    iterator end() const { return {*this, size()}; }

private:
    std::shared_ptr<const LogIndex> index_;
    platform::TextInputStream* stream_ = nullptr;
};
