#COMMAND=HP-GL  HP DesignJet 430 (HP-GL/2)
#GDU=0.025  one plotter unit is 1/40 mm
#LLT0=LT;  solid
#LLT1=LT2,4;  dashed
#LLT2=LT1,2;  dotted
#LLT3=LT4,6;  dash-dot
#LLT4=LT6,6;  dash-dot-dot
#CLT0=LT;
#CLT1=LT2,2;
#CLT2=LT1,1;
#CLT3=LT4,3;
#CLT4=LT6,3;
#SLT0=LT;
#SLT1=LT2,2;
#SLT2=LT1,1;
#SLT3=LT4,3;
#SLT4=LT6,3;
#INIT
IN;
DF;
#A0
IP;
#A1
IP;
#A2
IP;
#A3
IP;
#A4
IP;
#EXIT
PU;
SP0;
