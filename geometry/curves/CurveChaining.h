// Ordering curves into connected chains: joining the curves of an array at
// their nearest ends, and turning a chain of curves around.
#pragma once

class CObArray;
class CObList;

// The largest gap between two curve ends that ChainCurves closes.
constexpr double CHAIN_CURVES_GAP = 1.0;

// Joins the spline curves of the array in place: while two of them have
// ends within CHAIN_CURVES_GAP, the pair with the smallest gap (end-start,
// end-end, start-end, start-start in that order of preference) is replaced
// by its join (JoinCurves), appended at the end of the array; the two parts
// are deleted. Entries that are not splines, and pairs that have no join
// (a curve without a Bezier or NURBS form), stay as they are.
void ChainCurves(CObArray& curves);
// Reverses every curve of the chain, then the order of the chain.
void ReverseChain(CObArray& curves);
void ReverseChainList(CObList& curves);
