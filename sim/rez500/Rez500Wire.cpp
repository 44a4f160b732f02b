/*
 * Turns each Reply into timed pieces on a single line. Append keeps pieces in order and starts
 * each one no earlier than the moment the line becomes free. The readers then count, take or drop
 * the bytes due by a given time, and never read past an unplug marker.
 */
#include "sim/rez500/Rez500Wire.h"

#include <algorithm>

namespace rez500sim {

using platform::MonoTime;

std::size_t DeliveryQueue::Piece::DueAt(MonoTime now, bool paced) const
{
    if (now < start)
        return 0;
    if (!paced)
        return bytes.size();
    // A byte has arrived once its last bit has.
    const auto arrived = static_cast<std::size_t>((now - start) / kByteTime);
    return std::min(arrived, bytes.size());
}

MonoTime DeliveryQueue::Piece::End(bool paced) const
{
    return paced ? start + kByteTime * static_cast<long>(bytes.size()) : start;
}

void DeliveryQueue::Append(Piece piece)
{
    // A piece waits for the previous one to finish. Without pacing, End is the start itself, so
    // starts only stay in order.
    piece.start = std::max(piece.start, lineFree_);
    lineFree_ = piece.End(paced_);
    pieces_.push_back(std::move(piece));
}

void DeliveryQueue::Add(const Reply& reply, MonoTime arrival, std::size_t requestBytes)
{
    MonoTime at = arrival + reply.delay;
    if (paced_)
        at += kByteTime * static_cast<long>(requestBytes);
    const std::size_t size = reply.bytes.size();
    // A pieces value below 1 counts as 1. Parts are cut at size*i/pieces: 10 bytes in 3 pieces
    // give 0-3, 3-6 and 6-10. 2 bytes in 3 pieces give an empty first part, which is skipped.
    const auto pieces = static_cast<std::size_t>(std::max(1, reply.pieces));
    for (std::size_t i = 0; i < pieces; ++i) {
        const std::size_t from = size * i / pieces;
        const std::size_t to = size * (i + 1) / pieces;
        if (to == from)
            continue;
        Append(Piece{at, reply.bytes.substr(from, to - from)});
        // The gap counts from the end of the previous piece, not from its start.
        at = lineFree_ + reply.pieceGap;
    }
    if (reply.unplug)
        Append(Piece{at, {}, 0, true});
}

std::size_t DeliveryQueue::CountDue(MonoTime now) const
{
    std::size_t due = 0;
    for (const Piece& piece : pieces_) {
        // Bytes behind an unplug marker, or behind a piece that has not started, are never
        // counted.
        if (piece.unplug || now < piece.start)
            break;
        due += piece.DueAt(now, paced_) - piece.taken;
    }
    return due;
}

std::string DeliveryQueue::TakeDue(MonoTime now, std::size_t max)
{
    std::string out;
    while (!pieces_.empty() && out.size() < max) {
        Piece& piece = pieces_.front();
        if (piece.unplug)
            break;
        const std::size_t due = piece.DueAt(now, paced_);
        const std::size_t n = std::min(due - piece.taken, max - out.size());
        out.append(piece.bytes, piece.taken, n);
        piece.taken += n;
        // A partly taken piece stays at the front and keeps its offset for the next read.
        if (piece.taken < piece.bytes.size())
            break;
        pieces_.pop_front();
    }
    return out;
}

void DeliveryQueue::DropDue(MonoTime now)
{
    TakeDue(now, static_cast<std::size_t>(-1));
}

std::optional<MonoTime> DeliveryQueue::NextDue() const
{
    if (pieces_.empty())
        return std::nullopt;
    const Piece& piece = pieces_.front();
    if (piece.unplug || !paced_)
        return piece.start;
    // When paced, this is the moment the next untaken byte has fully arrived.
    return piece.start + kByteTime * static_cast<long>(piece.taken + 1);
}

bool DeliveryQueue::UnplugDue(MonoTime now) const
{
    for (const Piece& piece : pieces_) {
        if (piece.unplug)
            return now >= piece.start;
    }
    return false;
}

} // namespace rez500sim
