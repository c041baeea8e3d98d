/* 
   POV-Ray Scene Description File writen by 
   Zintary 
*/ 
#include "colors.inc" 
#include "textures.inc" 
#include "metals.inc" 
#declare Plastic       = finish { phong 0.4 phong_size 40  } 

#declare  Texture_Nb   = texture { 
                    pigment { color Blue } 
                    finish { Plastic }  } 

#declare  Texture_N   = texture { 
                    pigment { color Blue transmit 0.5 } 
                    finish { Plastic }  } 

#declare  Radius_N   = 1.82; 

#declare  Texture_Cb   = texture { 
                    pigment { color Gray40  } 
                    finish { Plastic }  } 

#declare  Texture_C   = texture { 
                    pigment { color Gray40  transmit 0.5 } 
                    finish { Plastic }  } 

#declare  Radius_C   = 1.94; 

#declare  Texture_Ob   = texture { 
                    pigment { color Red } 
                    finish { Plastic }  } 

#declare  Texture_O   = texture { 
                    pigment { color Red transmit 0.5 } 
                    finish { Plastic }  } 

#declare  Radius_O   = 1.74; 

#declare  Texture_Hb   = texture { 
                    pigment { color Gray90  } 
                    finish { Plastic }  } 

#declare  Texture_H   = texture { 
                    pigment { color Gray90  transmit 0.5 } 
                    finish { Plastic }  } 

#declare  Radius_H   = 1.5; 


#declare  Bond_Radius   = 0.08;
#declare  Radius_Scale   = 0.2;
#declare  Bond_Truncate    =  0 ;
#declare  View_Distance   = 30;

global_settings  { assumed_gamma 2.2  ambient_light rgb < 1, 1, 1 > } 
camera { 
         location < 0.0, 0.0, View_Distance > 
         angle  20.0 
         up       <  0.00, 1.0, 0.0 > 
         right    < -1.33, 0.0, 0.0 > 
         look_at  <  0.00, 0.0, 0.0 > 
        } 
background { color Black }
light_source { < 0.0, 0.0, 100.0 > 
      color red 1.0 green 1.0 blue 1.0 } 
light_source { < 100.0, 100.0,  0.0 > 
      color red 1.5 green 1.5 blue 1.5 } 

plane { 
       y, -1.4691
       pigment { White }
       normal { average normal_map { [gradient x] } } 
 } 

union { 

   object { 
           sphere { <0.0, 0.0, 0.0 >, Bond_Radius } 
           texture { Texture_N } 
           scale  < 1.0, 1.0, 1.0 > 
           translate < -0.6869, -0.046, 0.0775 > 
           } 

   object { 
           sphere { <0.0, 0.0, 0.0 >, Bond_Radius } 
           texture { Texture_C } 
           scale  < 1.0, 1.0, 1.0 > 
           translate < 0.659, 0.0604, -0.0759 > 
           } 

   object { 
           sphere { <0.0, 0.0, 0.0 >, Bond_Radius } 
           texture { Texture_O } 
           scale  < 1.0, 1.0, 1.0 > 
           translate < 1.4122, -0.9003, -0.065 > 
           } 

   object { 
           sphere { <0.0, 0.0, 0.0 >, Bond_Radius } 
           texture { Texture_H } 
           scale  < 1.0, 1.0, 1.0 > 
           translate < -1.0801, -0.9691, 0.2068 > 
           } 

   object { 
           sphere { <0.0, 0.0, 0.0 >, Bond_Radius } 
           texture { Texture_H } 
           scale  < 1.0, 1.0, 1.0 > 
           translate < -1.3019, 0.7548, 0.067 > 
           } 

   object { 
           sphere { <0.0, 0.0, 0.0 >, Bond_Radius } 
           texture { Texture_H } 
           scale  < 1.0, 1.0, 1.0 > 
           translate < 0.9976, 1.1003, -0.2104 > 
           } 

   cylinder { < -0.6869, -0.046, 0.0775 > 
              < -0.01395, 0.0072, 0.0008 > Bond_Radius 
              texture { Texture_N }  } 

   cylinder { < -0.01395, 0.0072, 0.0008 > 
              < 0.659, 0.0604, -0.0759 > Bond_Radius 
              texture { Texture_C }  } 

   cylinder { < -0.6869, -0.046, 0.0775 > 
              < -0.8835, -0.50755, 0.14215 > Bond_Radius 
              texture { Texture_N }  } 

   cylinder { < -0.8835, -0.50755, 0.14215 > 
              < -1.0801, -0.9691, 0.2068 > Bond_Radius 
              texture { Texture_H }  } 

   cylinder { < -0.6869, -0.046, 0.0775 > 
              < -0.9944, 0.3544, 0.07225 > Bond_Radius 
              texture { Texture_N }  } 

   cylinder { < -0.9944, 0.3544, 0.07225 > 
              < -1.3019, 0.7548, 0.067 > Bond_Radius 
              texture { Texture_H }  } 

   cylinder { < 0.659, 0.0604, -0.0759 > 
              < 1.0356, -0.41995, -0.07045 > Bond_Radius 
              texture { Texture_C }  } 

   cylinder { < 1.0356, -0.41995, -0.07045 > 
              < 1.4122, -0.9003, -0.065 > Bond_Radius 
              texture { Texture_O }  } 

   cylinder { < 0.659, 0.0604, -0.0759 > 
              < 0.8283, 0.58035, -0.14315 > Bond_Radius 
              texture { Texture_C }  } 

   cylinder { < 0.8283, 0.58035, -0.14315 > 
              < 0.9976, 1.1003, -0.2104 > Bond_Radius 
              texture { Texture_H }  } 

  rotate    <     0.0000,    0.0000,   0.0000 > 
  rotate    <     0.0000,    0.0000,   0.0000 > 
  rotate    <     0.0000,    0.0000,   0.0000 > 
  translate <    -1.62846,    0.0000,   0.0000 > 
 }
union { 

   object { 
           sphere { <0.0, 0.0, 0.0 >, Bond_Radius } 
           texture { Texture_N } 
           scale  < 1.0, 1.0, 1.0 > 
           translate < -0.6869, -0.046, 0.0775 > 
           } 

   object { 
           sphere { <0.0, 0.0, 0.0 >, Bond_Radius } 
           texture { Texture_C } 
           scale  < 1.0, 1.0, 1.0 > 
           translate < 0.659, 0.0604, -0.0759 > 
           } 

   object { 
           sphere { <0.0, 0.0, 0.0 >, Bond_Radius } 
           texture { Texture_O } 
           scale  < 1.0, 1.0, 1.0 > 
           translate < 1.4122, -0.9003, -0.065 > 
           } 

   object { 
           sphere { <0.0, 0.0, 0.0 >, Bond_Radius } 
           texture { Texture_H } 
           scale  < 1.0, 1.0, 1.0 > 
           translate < -1.0801, -0.9691, 0.2068 > 
           } 

   object { 
           sphere { <0.0, 0.0, 0.0 >, Bond_Radius } 
           texture { Texture_H } 
           scale  < 1.0, 1.0, 1.0 > 
           translate < -1.3019, 0.7548, 0.067 > 
           } 

   object { 
           sphere { <0.0, 0.0, 0.0 >, Bond_Radius } 
           texture { Texture_H } 
           scale  < 1.0, 1.0, 1.0 > 
           translate < 0.9976, 1.1003, -0.2104 > 
           } 

   cylinder { < -0.6869, -0.046, 0.0775 > 
              < -0.01395, 0.0072, 0.0008 > Bond_Radius 
              texture { Texture_N }  } 

   cylinder { < -0.01395, 0.0072, 0.0008 > 
              < 0.659, 0.0604, -0.0759 > Bond_Radius 
              texture { Texture_C }  } 

   cylinder { < -0.6869, -0.046, 0.0775 > 
              < -0.8835, -0.50755, 0.14215 > Bond_Radius 
              texture { Texture_N }  } 

   cylinder { < -0.8835, -0.50755, 0.14215 > 
              < -1.0801, -0.9691, 0.2068 > Bond_Radius 
              texture { Texture_H }  } 

   cylinder { < -0.6869, -0.046, 0.0775 > 
              < -0.9944, 0.3544, 0.07225 > Bond_Radius 
              texture { Texture_N }  } 

   cylinder { < -0.9944, 0.3544, 0.07225 > 
              < -1.3019, 0.7548, 0.067 > Bond_Radius 
              texture { Texture_H }  } 

   cylinder { < 0.659, 0.0604, -0.0759 > 
              < 1.0356, -0.41995, -0.07045 > Bond_Radius 
              texture { Texture_C }  } 

   cylinder { < 1.0356, -0.41995, -0.07045 > 
              < 1.4122, -0.9003, -0.065 > Bond_Radius 
              texture { Texture_O }  } 

   cylinder { < 0.659, 0.0604, -0.0759 > 
              < 0.8283, 0.58035, -0.14315 > Bond_Radius 
              texture { Texture_C }  } 

   cylinder { < 0.8283, 0.58035, -0.14315 > 
              < 0.9976, 1.1003, -0.2104 > Bond_Radius 
              texture { Texture_H }  } 

  rotate    <     0.0000,    0.0000,   0.0000 > 
  rotate    <     0.0000,    0.0000,   0.0000 > 
  rotate    <     0.0000,    0.0000,   0.0000 > 
  translate <    1.62846,    0.0000,   0.0000 > 
 }
