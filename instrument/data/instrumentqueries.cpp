#include "instrument/data/instrumentqueries.h"

namespace korvane::instrument {

// The texts are sent exactly as written, blanks included; the id goes in as plain digits.
std::string statQueryText(int id)
{
    return "Select Date ,Close ,Sign, DailyProfit ,NetProfit,TotalProfit,TotalLoss,TotalDeal,"
           "ProfitPct,HitRatio ,PosTrdRatio,DealRatio ,MaxProfit,MaxLoss,AvgProfit,AvgLoss "
           "from STAT where id = " +
           std::to_string(id) + " order by date";
}

std::string adviceQueryText(int id)
{
    return "Select Advice from advice where id =" + std::to_string(id) + " order by sortnr";
}

std::string stopAdviceQueryText(int id)
{
    return "Select TOP 6 Date,Close ,DailyProfit,TotalProfit,TotalLoss,HitRatio ,PosTrdRatio,"
           "MaxProfit,MaxLoss,AvgProfit,AvgLoss from STAT where id = " +
           std::to_string(id) + " order by date DESC";
}

} // namespace korvane::instrument
