#pragma once

namespace casesim {

// The shipped content's cases: nine, the first five of them offered by the streaming scene.
// Tests that walk every case of the shipped content size their tables by these; the content
// tests hold the shipped files to them.
inline constexpr int kShippedCases = 9;
inline constexpr int kShippedOffer = 5;

}  // namespace casesim
